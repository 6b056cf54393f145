import { openSite } from '../../tests/web/browser.mjs';
const { site, page, close } = await openSite('build-web/site');
try {
  page.on('console', (m) => console.log('console:', m.text()));
  await page.goto(new URL('index.html?program=number_rhombus', site.url).href);
  await new Promise((r) => setTimeout(r, 1500));
  console.log(await page.evaluate(() => [window.figuresPage?.state, document.getElementById('status').textContent, window.figuresTerminal.buffer.active.getLine(0).translateToString(true)]));
} finally { await close(); }

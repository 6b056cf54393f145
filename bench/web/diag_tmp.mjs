import { openSite } from '../../tests/web/browser.mjs';
const { site, page, close } = await openSite('build-web/site');
try {
  for (let i = 0; i < 3; i++) {
    const context = await page.browser().createBrowserContext();
    const fresh = await context.newPage();
    await fresh.goto(new URL('index.html?program=number_rhombus', site.url).href, { waitUntil: 'domcontentloaded' });
    const r = await fresh.evaluate(() => new Promise((done) => {
      const look = () => {
        const line = window.figuresTerminal?.buffer.active.getLine(0)?.translateToString(true);
        if (line?.startsWith('Rows :-')) requestAnimationFrame(() => {
          const t = performance.now();
          const res = performance.getEntriesByType('resource').map((e) => `${e.name.split('/').pop()} ${e.startTime.toFixed(0)}-${e.responseEnd.toFixed(0)}`);
          const marks = performance.getEntriesByType('mark').map((e) => `${e.name}@${e.startTime.toFixed(1)}`);
          const nav = performance.getEntriesByType('navigation')[0];
          done({ t, res, marks, dcl: nav.domContentLoadedEventEnd, resp: nav.responseEnd, fcp: performance.getEntriesByName('first-contentful-paint')[0]?.startTime });
        });
        else setTimeout(look, 1);
      };
      look();
    }));
    console.log(JSON.stringify(r, null, 0));
    await context.close();
  }
} finally { await close(); }

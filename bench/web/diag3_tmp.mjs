import { median, openSite } from '../../tests/web/browser.mjs';
const staticPage = '<!doctype html><html lang="en"><head><meta charset="utf-8"><title>A page</title></head><body><p>A paragraph of text, and nothing else on the page.</p></body></html>';
const { site, page, close } = await openSite(process.env.SITE ?? 'build-web/site', { '/static.html': staticPage });
function untilPrompt() { return new Promise((done) => { const look = () => { const line = window.figuresTerminal?.buffer.active.getLine(0)?.translateToString(true); if (line?.startsWith('Rows :-')) requestAnimationFrame(() => done(performance.now())); else setTimeout(look, 1); }; look(); }); }
function untilFirstPaint() { return new Promise((done) => { const look = () => { const [p] = performance.getEntriesByName('first-contentful-paint'); if (p) done(p.startTime); else setTimeout(look, 1); }; look(); }); }
const loaded = async (path, until) => { const context = await page.browser().createBrowserContext(); try { const fresh = await context.newPage(); await fresh.setViewport({ width: 1600, height: 1000 }); await fresh.goto(new URL(path, site.url).href, { waitUntil: 'domcontentloaded' }); return await fresh.evaluate(until); } finally { await context.close(); } };
try {
  const a = [], b = [];
  for (let i = 0; i < 9; i++) { b.push(await loaded('static.html', untilFirstPaint)); a.push(await loaded('index.html?program=number_rhombus', untilPrompt)); }
  console.log(`prompt ${median(a).toFixed(1)} static ${median(b).toFixed(1)} ratio ${(median(a) / median(b)).toFixed(2)} | ${a.map((x) => x.toFixed(0))} | ${b.map((x) => x.toFixed(0))}`);
} finally { await close(); }

// The page's editor in a real browser (chromium or firefox-esr), in one run:
//  - the first edit, cold: a fresh browser context (nothing cached), the
//    page opened on number_rhombus, Edit pressed, an edit typed and run:
//    the time from Edit to the edit's prompt, and the bytes of the
//    compiler the server sent (its brotli copies, where the browser takes
//    them);
//  - a warm edit: another edit run in the same page, from "Run the edit" to
//    its prompt, with the compile's parts as the compile worker timed them,
//    once the frame's header is precompiled (and before, the first warm);
//  - both where the browser suspends the module itself and with the
//    asyncify pass by binaryen.js, side by side in rounds, the medians.
//
//   npm ci --ignore-scripts --prefix tests/web   (puppeteer-core)
//   node bench/web/edit_bench.mjs build-web/site [ROUNDS] [--engine chromium|firefox]
import { readFile } from 'node:fs/promises';
import { join } from 'node:path';
import { parseArgs } from 'node:util';
import { engine, engines, median, openSite, poll } from '../../tests/web/browser.mjs';

const { values: options, positionals } = parseArgs({
  options: { engine: { type: 'string', default: engine } },
  allowPositionals: true,
});
const [siteDir, roundsText = '3'] = positionals;
if (!siteDir || !engines.includes(options.engine)) {
  console.error(`usage: node edit_bench.mjs SITE_DIR [ROUNDS] [--engine ${engines.join('|')}]`);
  process.exit(2);
}
const rounds = Number(roundsText);
const source = await readFile(join(siteDir, 'figures', 'number_rhombus.cpp'), 'utf8');
const editsOf = (k) => source.replace('40 - 3 * m', `40 - ${2 + (k % 2)} * m`);

const opened = await openSite(siteDir, { engine: options.engine });
const browser = opened.page.browser();
// The bytes the server sends of the compiler's files.
let sent = 0;
opened.site.server.prependListener('request', (request, response) => {
  if (!request.url.includes('/edit/compiler/')) return;
  const end = response.end.bind(response);
  response.end = (body, ...rest) => {
    sent += body?.length ?? 0;
    return end(body, ...rest);
  };
});

// Runs the editor's text until the edit's prompt shows; the ms from `from`.
async function runUntilPrompt(page, text) {
  return page.evaluate(async (value) => {
    const started = performance.now();
    const editor = window.figuresPage.editor;
    const runs = window.figuresPage.runs;
    document.querySelector('.edit-text').value = value;
    await editor.runEdit();
    for (;;) {
      const line = window.figuresTerminal.buffer.active.getLine(0)?.translateToString(true);
      if (
        window.figuresPage.runs > runs &&
        window.figuresPage.edited &&
        line?.startsWith('Rows :-')
      )
        break;
      await new Promise((done) => setTimeout(done, 5));
    }
    return { ms: performance.now() - started, times: editor.times };
  }, text);
}

// One round: a fresh context, the first edit cold, then `warm` warm ones.
async function round(suspendable, warm) {
  const context = await browser.createBrowserContext();
  try {
    const page = await context.newPage();
    sent = 0;
    await page.goto(`${opened.site.url}index.html?program=number_rhombus`);
    await poll(
      () => page.evaluate(() => window.figuresPage?.state === 'running' || undefined),
      'the program to run',
    );
    const cold = await page.evaluate(async (flag) => {
      const started = performance.now();
      document.getElementById('edit').click();
      while (!window.figuresPage.editor?.open) await new Promise((done) => setTimeout(done, 5));
      window.figuresPage.editor.suspendable = flag;
      return started;
    }, suspendable);
    const first = await runUntilPrompt(page, editsOf(0));
    const coldMs = await page.evaluate((t) => performance.now() - t, cold);
    const bytes = sent;
    const unheaded = await runUntilPrompt(page, editsOf(1));
    await poll(
      () =>
        page.evaluate(
          () => window.figuresPage.editor.precompiled.has('number_rhombus') || undefined,
        ),
      'the header to be precompiled',
      120,
    );
    const warmRuns = [];
    for (let k = 2; k <= warm + 1; k++) warmRuns.push(await runUntilPrompt(page, editsOf(k)));
    return { coldMs, first: first.times, unheaded, warm: warmRuns, bytes };
  } finally {
    await context.close();
  }
}

try {
  const results = { browser: [], asyncify: [] };
  for (let r = 0; r < rounds; r++) {
    // Side by side: the order alternates.
    const order = r % 2 === 0 ? [true, false] : [false, true];
    for (const suspendable of order) {
      results[suspendable ? 'browser' : 'asyncify'].push(await round(suspendable, 3));
    }
  }
  const ms = (value) => `${Math.round(value)} ms`;
  console.log(`# ${opened.engine}, ${rounds} rounds, medians`);
  for (const [how, list] of Object.entries(results)) {
    const warm = list.flatMap((r) => r.warm);
    const part = (name) => median(warm.map((w) => w.times[name] ?? 0));
    console.log(
      `${how === 'browser' ? 'suspended by the browser' : 'asyncify (binaryen.js)'}: ` +
        `first edit cold ${ms(median(list.map((r) => r.coldMs)))}` +
        ` (compile ${ms(median(list.map((r) => r.first.compile)))}); ` +
        `second edit, no header yet ${ms(median(list.map((r) => r.unheaded.ms)))}; ` +
        `warm edit ${ms(median(warm.map((w) => w.ms)))} (compile ${ms(part('compile'))}, ` +
        `link ${ms(part('link'))}, asyncify ${ms(part('asyncify'))}); ` +
        `bytes of the compiler sent ${median(list.map((r) => r.bytes))}`,
    );
  }
} finally {
  await opened.close();
}

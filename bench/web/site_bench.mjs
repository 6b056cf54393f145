// The site's size and speed in a real browser (chromium or firefox-esr), in
// one run:
//  - the site's size (but the editor's compiler), each file gzipped as a
//    server sends it;
//  - number_rhombus drawing 1000 rows in the page, against the same bytes
//    written to the same terminal at once (the page's counterpart of `cat`
//    on a terminal), each until the terminal has shown them, side by side
//    in rounds, the medians compared;
//  - the time from loading the page (a fresh browser context: nothing
//    cached) to the program's first prompt painted, beside a static page
//    of one paragraph's first paint, loaded the same way from the same
//    server.
//
//   npm ci --ignore-scripts --prefix tests/web   (puppeteer-core)
//   node bench/web/site_bench.mjs build-web/site [ROUNDS] [--engine chromium|firefox]
import { readdir, readFile } from 'node:fs/promises';
import { join } from 'node:path';
import { gzipSync } from 'node:zlib';
import { parseArgs } from 'node:util';
import { engine, engines, median, openSite } from '../../tests/web/browser.mjs';

const { values: options, positionals } = parseArgs({
  options: { engine: { type: 'string', default: engine } },
  allowPositionals: true,
});
const [siteDir, roundsText = '7'] = positionals;
if (!siteDir || !engines.includes(options.engine)) {
  console.error(`usage: node site_bench.mjs SITE_DIR [ROUNDS] [--engine ${engines.join('|')}]`);
  process.exit(2);
}
const rounds = Number(roundsText);

const kib = (bytes) => `${(bytes / 1024).toFixed(1)} KiB`;

// The site but the editor's compiler (edit/compiler/, fetched only on the
// first Edit; bench/web/edit_bench.mjs measures it).
async function siteSize(dir) {
  const totals = { files: 0, raw: 0, gzipped: 0, modules: 0, modulesGzipped: 0 };
  const compiler = join(dir, 'edit', 'compiler');
  for (const entry of await readdir(dir, { recursive: true, withFileTypes: true })) {
    if (!entry.isFile()) continue;
    const folder = entry.parentPath ?? entry.path;
    if (folder === compiler || folder.startsWith(`${compiler}/`)) continue;
    const body = await readFile(join(folder, entry.name));
    const gzipped = gzipSync(body, { level: 9 }).length;
    totals.files += 1;
    totals.raw += body.length;
    totals.gzipped += gzipped;
    if (entry.name.endsWith('.wasm')) {
      totals.modules += body.length;
      totals.modulesGzipped += gzipped;
    }
  }
  return totals;
}

// One round in the page, its two halves in the order given: the program
// drawing 1000 rows (the answer and a key typed ahead, so that it draws,
// ends its wait and ends), and the bytes it wrote written at once (those of
// the round before: they are the same every time); each timed until the
// terminal has parsed them and painted the next frame. Then the program
// alone, its output dropped: the part of the page's time that is the
// module's own.
async function drawRound(programFirst) {
  const page = window.figuresPage;
  const terminal = window.figuresTerminal;
  const painted = () => new Promise((done) => requestAnimationFrame(() => done()));
  const result = {};
  const runProgramHalf = async () => {
    const chunks = [];
    page.onOutput = (bytes) => chunks.push(bytes);
    const start = performance.now();
    await page.run('number_rhombus', '1000\rx');
    await painted();
    result.program = performance.now() - start;
    page.onOutput = null;
    const all = new Uint8Array(chunks.reduce((size, chunk) => size + chunk.length, 0));
    let at = 0;
    for (const chunk of chunks) {
      all.set(chunk, at);
      at += chunk.length;
    }
    window.benchBytes = all;
    result.bytes = all.length;
    result.writes = chunks.length;
  };
  const directHalf = async () => {
    terminal.reset();
    const start = performance.now();
    await new Promise((done) => terminal.write(window.benchBytes, done));
    await painted();
    result.direct = performance.now() - start;
  };
  if (programFirst) {
    await runProgramHalf();
    await directHalf();
  } else {
    await directHalf();
    await runProgramHalf();
  }
  const { runProgram } = await import(new URL('driver.js', location.href).href);
  const { Keyboard } = await import(new URL('keyboard.js', location.href).href);
  const response = await fetch('bin/number_rhombus.wasm');
  const module = await WebAssembly.compile(await response.arrayBuffer());
  const keyboard = new Keyboard();
  keyboard.push('1000\rx');
  const start = performance.now();
  await runProgram({ module, args: ['number_rhombus'], keyboard, write: () => {} });
  result.alone = performance.now() - start;
  return result;
}

// Milliseconds from the start of the page's load to the prompt on the
// screen: the frame after the terminal holds it, in which it is drawn.
function untilPrompt() {
  return new Promise((done) => {
    const look = () => {
      const terminal = window.figuresTerminal;
      const line = terminal?.buffer.active.getLine(0)?.translateToString(true);
      if (line?.startsWith('Rows :-')) requestAnimationFrame(() => done(performance.now()));
      else setTimeout(look, 1);
    };
    look();
  });
}

// Milliseconds from the start of the page's load to its first paint.
function untilFirstPaint() {
  return new Promise((done) => {
    const look = () => {
      const [paint] = performance.getEntriesByName('first-contentful-paint');
      if (paint) done(paint.startTime);
      else setTimeout(look, 1);
    };
    look();
  });
}

// A page of one paragraph, nothing else: as fast as a page can be shown.
const staticPage =
  '<!doctype html><html lang="en"><head><meta charset="utf-8"><title>A page</title></head>' +
  '<body><p>A paragraph of text, and nothing else on the page.</p></body></html>';

const size = await siteSize(siteDir);
console.log(
  `site: ${size.files} files, ${kib(size.raw)}, gzipped ${kib(size.gzipped)}` +
    ` (the programs' modules ${kib(size.modules)}, gzipped ${kib(size.modulesGzipped)})`,
);

const { site, page, close } = await openSite(siteDir, {
  engine: options.engine,
  extra: { '/static.html': staticPage },
});
try {
  await page.goto(new URL('index.html', site.url).href);
  await page.waitForFunction(() => window.figuresPage !== undefined);
  await page.evaluate(drawRound, true); // warm-up: the module compiled, the bytes kept
  const programTimes = [];
  const directTimes = [];
  const aloneTimes = [];
  const ratios = [];
  for (let round = 1; round <= rounds; round++) {
    const r = await page.evaluate(drawRound, round % 2 === 0);
    programTimes.push(r.program);
    directTimes.push(r.direct);
    aloneTimes.push(r.alone);
    ratios.push(r.program / r.direct);
    console.log(
      `round ${round}: program ${r.program.toFixed(1)} ms, at once ${r.direct.toFixed(1)} ms,` +
        ` the program alone ${r.alone.toFixed(1)} ms (${r.bytes} bytes in ${r.writes} writes)`,
    );
  }
  const program = median(programTimes);
  const direct = median(directTimes);
  console.log(
    `number_rhombus 1000 rows: program ${program.toFixed(1)} ms, the same bytes at once` +
      ` ${direct.toFixed(1)} ms (medians of ${rounds}): ratio ${(program / direct).toFixed(2)};` +
      ` median of the rounds' ratios ${median(ratios).toFixed(2)}; the program alone` +
      ` ${median(aloneTimes).toFixed(1)} ms`,
  );

  // A fresh context each time (nothing cached), the static page and the
  // program's prompt in turn.
  const loaded = async (path, until) => {
    const context = await page.browser().createBrowserContext();
    try {
      const fresh = await context.newPage();
      await fresh.setViewport({ width: 1600, height: 1000 });
      await fresh.goto(new URL(path, site.url).href, { waitUntil: 'domcontentloaded' });
      return await fresh.evaluate(until);
    } finally {
      await context.close();
    }
  };
  const firstPrompt = [];
  const staticPaint = [];
  for (let round = 1; round <= rounds; round++) {
    staticPaint.push(await loaded('static.html', untilFirstPaint));
    firstPrompt.push(await loaded('index.html?program=number_rhombus', untilPrompt));
  }
  const times = (values) => values.map((t) => t.toFixed(0)).join(', ');
  console.log(
    `load to the first prompt painted: ${median(firstPrompt).toFixed(1)} ms; a static page's` +
      ` first paint ${median(staticPaint).toFixed(1)} ms (medians of ${rounds}, nothing cached):` +
      ` ratio ${(median(firstPrompt) / median(staticPaint)).toFixed(2)}` +
      ` (prompt ${times(firstPrompt)}; static ${times(staticPaint)})`,
  );
} finally {
  await close();
}

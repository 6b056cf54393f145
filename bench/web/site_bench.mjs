// The site's size and speed in a real browser (chromium or firefox-esr), in
// one run:
//  - the site's size (but the editor's compiler), each file gzipped as a
//    server sends it;
//  - number_rhombus drawing 1000 rows in the page, against the same bytes
//    written to the same terminal at once (the page's counterpart of `cat`
//    on a terminal), each until the terminal has shown them, side by side
//    in rounds, the medians compared;
//  - the time from loading the page (a fresh browser context: nothing
//    cached) to the program's first prompt painted, and to the terminal
//    widget showing it, beside a static page of one paragraph's first
//    paint, loaded the same way from the same server. Given a second site
//    (another build of the page, say the one before a change), each round
//    loads both, in turns, side by side.
//
//   npm ci --ignore-scripts --prefix tests/web   (puppeteer-core)
//   node bench/web/site_bench.mjs build-web/site [ROUNDS] [OTHER_SITE] [--engine chromium|firefox]
import { readdir, readFile } from 'node:fs/promises';
import { join } from 'node:path';
import { gzipSync } from 'node:zlib';
import { parseArgs } from 'node:util';
import { engine, engines, median, openSite, serve } from '../../tests/web/browser.mjs';

const { values: options, positionals } = parseArgs({
  options: { engine: { type: 'string', default: engine } },
  allowPositionals: true,
});
const [siteDir, roundsText = '7', otherDir] = positionals;
if (!siteDir || !engines.includes(options.engine)) {
  console.error(
    `usage: node site_bench.mjs SITE_DIR [ROUNDS] [OTHER_SITE_DIR] [--engine ${engines.join('|')}]`,
  );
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
// screen: the frame after the screen shown holds it, in which it is drawn.
// That is the terminal widget, or before it has opened the page's own first
// screen (web/first_screen.js), whichever holds it first: the widget's
// buffer is looked at every millisecond, the first screen at each change
// of the page (so that the frame is the one after the change, however busy
// the page is next). Then the same for the widget alone.
function untilPrompt() {
  const times = {};
  return new Promise((done) => {
    const look = () => {
      const terminal = window.figuresTerminal;
      const line = terminal?.buffer.active.getLine(0)?.translateToString(true);
      const first = document.getElementById('first-screen')?.firstElementChild?.textContent;
      const inWidget = line?.startsWith('Rows :-');
      if (times.prompt === undefined && (inWidget || first?.startsWith('Rows :-'))) {
        times.prompt = null;
        observer.disconnect();
        requestAnimationFrame(() => (times.prompt = performance.now()));
      }
      if (times.widget === undefined && inWidget) {
        times.widget = null;
        requestAnimationFrame(() => {
          times.widget = performance.now();
          done(times);
        });
      }
    };
    const observer = new MutationObserver(look);
    observer.observe(document, { subtree: true, childList: true, characterData: true });
    const poll = () => {
      look();
      if (times.widget === undefined) setTimeout(poll, 1);
    };
    poll();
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
const other = otherDir ? await serve(otherDir) : null;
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

  // A fresh context each time (nothing cached): the static page, then the
  // program's prompt on each site, the sites' order turned each round.
  const loaded = async (url, until) => {
    const context = await page.browser().createBrowserContext();
    try {
      const fresh = await context.newPage();
      await fresh.setViewport({ width: 1600, height: 1000 });
      await fresh.goto(url, { waitUntil: 'domcontentloaded' });
      return await fresh.evaluate(until);
    } finally {
      await context.close();
    }
  };
  const sites = [{ name: siteDir, url: site.url, loads: [] }];
  if (other) sites.push({ name: otherDir, url: other.url, loads: [] });
  const staticPaint = [];
  for (let round = 1; round <= rounds; round++) {
    staticPaint.push(await loaded(new URL('static.html', site.url).href, untilFirstPaint));
    for (let i = 0; i < sites.length; i++) {
      const { url, loads } = sites[(i + round) % sites.length];
      loads.push(await loaded(new URL('index.html?program=number_rhombus', url).href, untilPrompt));
    }
  }
  const times = (values) => values.map((t) => t.toFixed(0)).join(', ');
  const still = median(staticPaint);
  console.log(
    `a static page's first paint: ${still.toFixed(1)} ms (median of ${rounds}, nothing cached;` +
      ` ${times(staticPaint)})`,
  );
  for (const { name, loads } of sites) {
    const prompt = loads.map((t) => t.prompt);
    const widget = loads.map((t) => t.widget);
    console.log(
      `${name}: load to the first prompt painted ${median(prompt).toFixed(1)} ms,` +
        ` ratio ${(median(prompt) / still).toFixed(2)} (${times(prompt)}); in the terminal` +
        ` widget ${median(widget).toFixed(1)} ms (${times(widget)})`,
    );
  }
} finally {
  other?.server.close();
  await close();
}

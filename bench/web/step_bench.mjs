// Step mode's times in a real browser (chromium or firefox-esr): for
// number_rhombus at 10 and at 1000 rows, the plain run (its answer and key
// typed ahead, until the terminal has shown the figure), then a stepped run:
// the first call shown (from the run's start to the screen painted with the
// call), twenty Steps and twenty Backs from call 60, To the end from there,
// the first Back after it, and Back from calls across the run (a quarter,
// the middle, three quarters, the end), each until the terminal has shown
// the call and the screen is painted. Medians of the rounds, and the slowest
// of any; and the steps kept, with the memory their record takes. Given a
// second site (another build of the page, say the one before a change),
// each round runs on both, one after the other, side by side. With
// `--steps statements`, a step is a statement or a test (the site must
// have the choice).
//
//   npm ci --ignore-scripts --prefix tests/web   (puppeteer-core)
//   node bench/web/step_bench.mjs build-web/site [ROUNDS] [OTHER_SITE] [--engine chromium|firefox]
//     [--steps calls|statements]
import { parseArgs } from 'node:util';
import { engine, engines, median, openSite, serve } from '../../tests/web/browser.mjs';

const { values: options, positionals } = parseArgs({
  options: {
    engine: { type: 'string', default: engine },
    steps: { type: 'string', default: 'calls' },
  },
  allowPositionals: true,
});
const [siteDir, roundsText = '5', otherDir] = positionals;
if (
  !siteDir ||
  !engines.includes(options.engine) ||
  !['calls', 'statements'].includes(options.steps)
) {
  console.error(
    `usage: node step_bench.mjs SITE_DIR [ROUNDS] [OTHER_SITE_DIR] [--engine ${engines.join('|')}]` +
      ' [--steps calls|statements]',
  );
  process.exit(2);
}
const rounds = Number(roundsText);

// One round in the page.
async function stepRound(rows, steps) {
  const page = window.figuresPage;
  const painted = () => new Promise((done) => requestAnimationFrame(() => done()));
  const timed = async (action) => {
    const start = performance.now();
    await action();
    await painted();
    return performance.now() - start;
  };
  const mode = document.getElementById('step-mode');
  mode.checked = false;
  const plain = await timed(() => page.run('number_rhombus', `${rows}\rx`));
  mode.checked = true;
  const granularity = document.getElementById('step-granularity');
  if (granularity) granularity.value = steps;
  const last = page.steps.stepper;
  const began = performance.now();
  const ended = page.run('number_rhombus', `${rows}\r`);
  while (page.steps.stepper === last || !page.steps.stepper?.shown) {
    await new Promise((done) => setTimeout(done, 1));
  }
  const stepper = page.steps.stepper;
  await painted();
  const first = performance.now() - began;
  await stepper.show(60);
  const stepTimes = [];
  const backs = [];
  for (let i = 0; i < 20; i++) stepTimes.push(await timed(() => stepper.step()));
  for (let i = 0; i < 20; i++) backs.push(await timed(() => stepper.back()));
  const toEnd = await timed(() => stepper.toEnd());
  const total = stepper.total;
  const backAfterEnd = await timed(() => stepper.back());
  const movedBack = stepper.shown === total - 1;
  const across = {};
  for (const [name, call] of [
    ['quarter', Math.round(total / 4)],
    ['middle', Math.round(total / 2)],
    ['three quarters', Math.round((3 * total) / 4)],
    ['end', total],
  ]) {
    await stepper.show(call);
    across[name] = await timed(() => stepper.back());
  }
  await stepper.toEnd();
  // The record of the steps kept: their bytes, and the arrays of their lines,
  // offsets and values as allocated.
  const trace = stepper.trace;
  const memory = [trace.log, trace.lines, trace.offsets, trace.valueAt, trace.valueLog]
    .map((array) => array.byteLength)
    .reduce((a, b) => a + b, 0);
  const kept = { count: trace.count, full: trace.full, memory, bytes: trace.size };
  window.figuresTerminal.input('x'); // the key wait, due at the end
  await ended;
  return {
    plain,
    first,
    steps: stepTimes,
    backs,
    toEnd,
    total,
    backAfterEnd,
    movedBack,
    across,
    kept,
  };
}

const opened = await openSite(siteDir, { engine: options.engine });
const other = otherDir ? await serve(otherDir) : null;
try {
  const sites = [{ name: siteDir, page: opened.page, url: opened.site.url }];
  if (other) {
    sites.push({ name: otherDir, page: await opened.page.browser().newPage(), url: other.url });
  }
  for (const { page, url } of sites) {
    await page.setViewport({ width: 1600, height: 1000 });
    await page.goto(new URL('index.html', url).href);
    await page.waitForFunction(() => window.figuresPage !== undefined);
  }
  for (const rows of [10, 1000]) {
    const results = sites.map(() => []);
    for (let round = 0; round <= rounds; round++) {
      for (const [i, { page }] of sites.entries()) {
        await page.bringToFront();
        const result = await page.evaluate(stepRound, rows, options.steps);
        if (round > 0) results[i].push(result); // round 0 warms up
      }
    }
    for (const [i, { name }] of sites.entries()) {
      const of = (pick) => median(results[i].map(pick)).toFixed(1);
      const slowest = (pick) => Math.max(...results[i].flatMap(pick)).toFixed(1);
      const plain = median(results[i].map((r) => r.plain));
      const toEnd = median(results[i].map((r) => r.toEnd));
      const backs = results[i].flatMap((r) => [r.backAfterEnd, ...Object.values(r.across)]);
      const what = options.steps === 'statements' ? 'steps' : 'calls';
      const { kept } = results[i][0];
      console.log(
        `${name}: number_rhombus ${rows} rows (${results[i][0].total} ${what}), medians of ${rounds}:\n` +
          `  plain run ${plain.toFixed(1)} ms; first ${what.slice(0, -1)} shown ${of((r) => r.first)} ms\n` +
          `  Step ${of((r) => median(r.steps))} ms (slowest ${slowest((r) => r.steps)}),` +
          ` Back ${of((r) => median(r.backs))} ms (slowest ${slowest((r) => r.backs)}) at call 60\n` +
          `  To the end ${toEnd.toFixed(1)} ms (${(toEnd / plain).toFixed(2)}x the plain run);` +
          ` the first Back after it ${of((r) => r.backAfterEnd)} ms,` +
          ` to the call before the last in ${results[i].filter((r) => r.movedBack).length} of ${rounds}\n` +
          `  Back at ${Object.keys(results[i][0].across)
            .map((where) => `${where} ${of((r) => r.across[where])}`)
            .join(', ')} ms; the slowest Back of any ${Math.max(...backs).toFixed(1)} ms\n` +
          `  ${kept.count} ${what} kept${kept.full ? ' (the bound reached)' : ''}, their record` +
          ` ${(kept.memory / 2 ** 20).toFixed(1)} MiB (${(kept.bytes / 2 ** 20).toFixed(1)} MiB of it written bytes)`,
      );
    }
  }
} finally {
  other?.server.close();
  await opened.close();
}

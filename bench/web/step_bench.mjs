// Step mode's times in a real browser (chromium or firefox-esr): for
// number_rhombus at 10 and at 1000 rows, the first call shown (from the
// run's start, its answer typed ahead, to the screen painted with the call),
// then Step and Back, each until the terminal has shown the call and the
// screen is painted, medians of several; To the end from call 60; Back from
// the end.
//
//   npm ci --ignore-scripts --prefix tests/web   (puppeteer-core)
//   node bench/web/step_bench.mjs build-web/site [ROUNDS] [--engine chromium|firefox]
import { parseArgs } from 'node:util';
import { engine, engines, median, openSite } from '../../tests/web/browser.mjs';

const { values: options, positionals } = parseArgs({
  options: { engine: { type: 'string', default: engine } },
  allowPositionals: true,
});
const [siteDir, roundsText = '5'] = positionals;
if (!siteDir || !engines.includes(options.engine)) {
  console.error(`usage: node step_bench.mjs SITE_DIR [ROUNDS] [--engine ${engines.join('|')}]`);
  process.exit(2);
}
const rounds = Number(roundsText);

// One round in the page: a stepped run, the first call, twenty Steps and
// twenty Backs from the middle of the figure's first screen (call 60), then
// To the end.
async function stepRound(rows) {
  const page = window.figuresPage;
  document.getElementById('step-mode').checked = true;
  const last = page.steps.stepper;
  const painted = () => new Promise((done) => requestAnimationFrame(() => done()));
  const began = performance.now();
  const ended = page.run('number_rhombus', `${rows}\r`);
  while (page.steps.stepper === last || !page.steps.stepper?.shown) {
    await new Promise((done) => setTimeout(done, 1));
  }
  const stepper = page.steps.stepper;
  await painted();
  const first = performance.now() - began;
  const timed = async (action) => {
    const start = performance.now();
    await action();
    await painted();
    return performance.now() - start;
  };
  await stepper.show(60);
  const steps = [];
  const backs = [];
  for (let i = 0; i < 20; i++) steps.push(await timed(() => stepper.step()));
  for (let i = 0; i < 20; i++) backs.push(await timed(() => stepper.back()));
  const toEnd = await timed(() => stepper.toEnd());
  const total = stepper.total;
  const lateBacks = [];
  for (let i = 0; i < 3; i++) lateBacks.push(await timed(() => stepper.back()));
  await stepper.toEnd();
  window.figuresTerminal.input('x'); // the key wait, due at the end
  await ended;
  const middle = (values) => [...values].sort((a, b) => a - b)[values.length >> 1];
  return {
    first,
    step: middle(steps),
    back: middle(backs),
    toEnd,
    total,
    lateBack: middle(lateBacks),
  };
}

const { site, page, close } = await openSite(siteDir, { engine: options.engine });
try {
  await page.goto(new URL('index.html', site.url).href);
  await page.waitForFunction(() => window.figuresPage !== undefined);
  for (const rows of [10, 1000]) {
    await page.evaluate(stepRound, rows); // warm-up
    const results = [];
    for (let round = 1; round <= rounds; round++)
      results.push(await page.evaluate(stepRound, rows));
    const of = (key) => median(results.map((r) => r[key])).toFixed(1);
    console.log(
      `number_rhombus ${rows} rows (${results[0].total} calls): first call shown ${of('first')} ms,` +
        ` Step ${of('step')} ms, Back ${of('back')} ms (at call 60), To the end ${of('toEnd')} ms,` +
        ` Back at the end ${of('lateBack')} ms (medians of ${rounds})`,
    );
  }
} finally {
  await close();
}

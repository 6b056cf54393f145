// Step mode a statement at a time, in a real browser: every statement and
// test of a figure's loops in the order the program runs them, worked out
// by hand from the loops, with their counters and outcomes; the steps'
// bytes the native program's; what the page says of a step; a pass of a
// loop at a time; links to a step.
//
//   node tests/web/statement_step_test.mjs SITE_DIR EXPECTED_SCREENS_PROGRAM NATIVE_BIN_DIR
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { join } from 'node:path';
import { after, before } from 'node:test';
import { openSite, poll, screenOf, test, openAtStep, sourceLineOf } from './browser.mjs';

const [siteDir, expectedProgram, nativeBin] = process.argv.slice(2);
if (!siteDir || !expectedProgram || !nativeBin) {
  console.error(
    'usage: node statement_step_test.mjs SITE_DIR EXPECTED_SCREENS_PROGRAM NATIVE_BIN_DIR',
  );
  process.exit(2);
}

// The line of a figure's source (the site's copy) that holds `text`: the
// one such line, or the nth (from 1) where there are more.
const lineOf = (program, text, nth) => sourceLineOf(siteDir, program, text, nth);

// One figure of each of several families, at a small row count: its steps
// in order as [text of its line, what it is], a test by its outcome
// (true, false), a statement as 's'; and the counters at chosen steps.
const families = [
  {
    family: 'mirrored',
    program: 'number_pyramid',
    rows: 1,
    steps: [
      ['for (int i', true],
      ['out.printf("%*s"', 's'],
      ['int j = i', 's'],
      ['for (int k', true],
      ['out.printf("%3d"', 's'],
      ['if (j == 1)', true],
      ['j = -1', 's'],
      ['--j', 's'],
      ['for (int k', false],
      ['out.printf("\\n")', 's'],
      ['for (int i', false],
    ],
    counters: { 1: { n: 1, i: 1 }, 7: { n: 1, i: 1, j: -1, k: 1 }, 9: { n: 1, i: 1, j: -2, k: 2 } },
  },
  {
    family: 'flush',
    program: 'growing_stack',
    rows: 2,
    steps: [
      ['for (int i', true],
      ['for (int j', true],
      ['out.printf("%3d"', 's'],
      ['for (int j', false],
      ['out.printf("\\n")', 's'],
      ['for (int i', true],
      ['for (int j', true],
      ['out.printf("%3d"', 's'],
      ['for (int j', true],
      ['out.printf("%3d"', 's'],
      ['for (int j', false],
      ['out.printf("\\n")', 's'],
      ['for (int i', false],
    ],
    counters: { 9: { n: 2, i: 2, j: 2 }, 11: { n: 2, i: 2, j: 3 }, 13: { n: 2, i: 3 } },
  },
  {
    family: 'countdown',
    program: 'countdown_rows',
    rows: 2,
    steps: [
      ['int x = 0', 's'],
      ['for (int i', true],
      ['if (i == 1)', true],
      ['x = 0;', 's', 2],
      ['int v = x', 's'],
      ['for (int j', true],
      ['out.printf("%5d"', 's'],
      ['--v', 's'],
      ['for (int j', false],
      ['out.printf("\\n\\n")', 's'],
      ['for (int i', true],
      ['if (i == 1)', false],
      ['x = x + i', 's'],
      ['int v = x', 's'],
      ['for (int j', true],
      ['out.printf("%5d"', 's'],
      ['--v', 's'],
      ['for (int j', true],
      ['out.printf("%5d"', 's'],
      ['--v', 's'],
      ['for (int j', false],
      ['out.printf("\\n\\n")', 's'],
      ['for (int i', false],
    ],
    counters: { 13: { n: 2, x: 2, i: 2 }, 20: { n: 2, x: 2, i: 2, v: 0, j: 2 } },
  },
  {
    family: 'binary',
    program: 'binary_wedge',
    rows: 2,
    steps: [
      ['out.printf("SECOND METHOD', 's'],
      ['for (int i', true],
      ['if (i % 2 == 0)', false],
      ['out.printf("0 ")', 's', 1],
      ['for (int j', false],
      ['out.printf("\\n")', 's'],
      ['for (int i', true],
      ['if (i % 2 == 0)', true],
      ['out.printf("1 ")', 's', 1],
      ['for (int j', true],
      ['if (j == i)', true],
      ['out.printf("0 ")', 's', 2],
      ['for (int j', false],
      ['out.printf("\\n")', 's'],
      ['for (int i', false],
    ],
    counters: { 5: { n: 2, i: 1, j: 2 }, 11: { n: 2, i: 2, j: 2 } },
  },
  {
    family: 'letter',
    program: 'letter_arch',
    rows: 1,
    steps: [
      ['for (int i', true],
      ['signed char ch = 64', 's'],
      ['for (int j', true],
      ['if (j == i)', false],
      ['else if (j > i)', true],
      ['ch = static_cast<signed char>(ch + 1)', 's'],
      ['out.printf("%3c"', 's'],
      ['for (int j', true],
      ['if (j == i)', true],
      ['if (j != n)', false],
      ['out.printf("%3c"', 's'],
      ['for (int j', false],
      ['out.printf("\\n")', 's'],
      ['for (int i', false],
    ],
    counters: { 6: { n: 1, i: 1, ch: 65, j: 2 }, 12: { n: 1, i: 1, ch: 65, j: 0 } },
  },
];

const decoder = new TextDecoder('latin1');
const asPipe = (text) => text.replaceAll('\r\n', '\n');
const linkOf = ({ program, rows }, step = 1) =>
  `?program=${program}&rows=${rows}&step=${step}&steps=statements`;

function native({ program, rows }) {
  return execFileSync(join(nativeBin, program), { input: `${rows}\n`, encoding: 'latin1' });
}

let opened;
let site;
let page;

before(async () => {
  opened = await openSite(siteDir);
  ({ site, page } = opened);
});

after(() => opened?.close());

// Opens the link and waits until the stepper shows step `step`.
const open = (link, step) => openAtStep(page, `${site.url}${link}`, step);

const shown = () => page.evaluate(() => window.figuresPage.steps.stepper.shown);

// Every step of the run, after going to its end.
function stepsOf() {
  return page.evaluate(async () => {
    const stepper = window.figuresPage.steps.stepper;
    await stepper.toEnd();
    const steps = [];
    for (let k = 1; k <= stepper.total; k++) {
      const step = stepper.callOf(k);
      steps.push({
        line: step.line,
        kind: step.kind,
        outcome: step.outcome,
        counters: Object.fromEntries(step.counters.map((c) => [c.name, c.value])),
        changed: step.changed,
        wrote: Array.from(step.wrote),
      });
    }
    return { mode: stepper.mode, steps };
  });
}

for (const figure of families) {
  test(`${figure.family} (${figure.program}): every statement and test in order, its counters, its bytes`, async () => {
    await open(linkOf(figure), 1);
    const { mode, steps } = await stepsOf();
    assert.equal(mode, 'statements');
    const expected = figure.steps.map(([text, what, nth]) => [
      lineOf(figure.program, text, nth),
      what === 's' ? 'statement' : `test ${what}`,
    ]);
    assert.deepEqual(
      steps.map(({ line, kind, outcome }) => [line, kind === 'test' ? `test ${outcome}` : kind]),
      expected,
    );
    for (const [k, counters] of Object.entries(figure.counters)) {
      assert.deepEqual(steps[k - 1].counters, counters, `step ${k}`);
    }
    // The steps' bytes, one after another, are the native figure's, and the
    // screen at the end the native one.
    const figureText = steps
      .map((step) => asPipe(decoder.decode(new Uint8Array(step.wrote))))
      .join('');
    const nativeText = native(figure);
    assert.ok(figureText.length > 0);
    assert.equal(nativeText.slice(nativeText.length - figureText.length), figureText);
    const key = `${figure.program}:${figure.rows}@${figureText.length}`;
    const screens = JSON.parse(execFileSync(expectedProgram, [key], { encoding: 'utf8' }));
    assert.deepEqual(await screenOf(page), screens[key]);
  });
}

test('what changed at each step: the counters new in scope or with another value', async () => {
  await open(linkOf(families[0]), 1);
  const { steps } = await stepsOf();
  assert.deepEqual(
    steps.map((step) => step.changed),
    [['n', 'i'], [], ['j'], ['k'], [], [], ['j'], ['j'], ['k'], [], ['i']],
  );
});

test('a run stepped by statements writes the bytes of a plain run', async () => {
  await page.goto(`${site.url}?program=number_pyramid`);
  await page.waitForFunction(() => window.figuresPage !== undefined);
  const runOnce = (stepped) =>
    page.evaluate(async (stepMode) => {
      const bytes = [];
      window.figuresPage.onOutput = (chunk) => bytes.push(...chunk);
      document.getElementById('step-mode').checked = stepMode;
      document.getElementById('step-granularity').value = 'statements';
      const ended = window.figuresPage.run('number_pyramid', '14\rx');
      if (stepMode) {
        while (!window.figuresPage.steps.stepper?.shown)
          await new Promise((r) => setTimeout(r, 20));
        await window.figuresPage.steps.stepper.toEnd();
      }
      await ended;
      return { bytes, mode: window.figuresPage.steps.stepper?.mode ?? null };
    }, stepped);
  const plain = await runOnce(false);
  const stepped = await runOnce(true);
  assert.equal(stepped.mode, 'statements');
  assert.ok(plain.bytes.length > 500);
  assert.deepEqual(stepped.bytes, plain.bytes);
});

test('a test, an assignment and a console call as the page says them, the changed counters marked', async () => {
  const inner = lineOf('number_pyramid', 'for (int k');
  const assignment = lineOf('number_pyramid', 'j = -1');
  const cells = lineOf('number_pyramid', 'out.printf("%3d"');
  await open(linkOf(families[0], 9), 9);
  // The address names the step shown, and what a step is.
  await poll(
    () => (/[?&]step=9&steps=statements$/.test(page.url()) ? true : undefined),
    'the link to step 9',
  );
  const view = () =>
    page.evaluate(() => ({
      position: document.getElementById('step-position').textContent,
      current: [...document.querySelectorAll('#source .line[aria-current]')].map(
        (n) => n.dataset.line,
      ),
      wrote: document.getElementById('step-wrote').textContent,
      region: document.querySelector('[role="region"][aria-label="Counters"]')?.innerText,
      marked: [...document.querySelectorAll('#counters dt.changed')].map((n) => n.textContent),
      said: document.getElementById('step-announce').textContent,
    }));
  const test = await view();
  assert.match(test.position, /^step 9 of (at least )?11$/);
  assert.deepEqual(test.current, [`${inner}`]);
  assert.equal(test.wrote, `Line ${inner}: k <= 2 * i - 1 is false.`);
  assert.equal(
    test.region.replace(/\s+/g, ' ').trim(),
    'Counters at step 9 n 1 i 1 j -2 k 2 (changed)',
  );
  assert.deepEqual(test.marked, ['k']);
  // The end is not known yet when step 9 is said: the program is held at step 10.
  assert.equal(
    test.said,
    `step 9: line ${inner}, k <= 2 * i - 1 is false; n = 1, i = 1, j = -2, k = 2; changed: k`,
  );
  await page.evaluate(() => window.figuresPage.steps.stepper.show(7));
  const assigned = await view();
  assert.equal(assigned.wrote, `Line ${assignment}: j = -1.`);
  assert.deepEqual(assigned.marked, ['j']);
  await page.evaluate(() => window.figuresPage.steps.stepper.show(5));
  assert.equal((await view()).wrote, `Line ${cells} wrote "  1" (2 spaces then 1).`);
});

test('next pass and out of the loop, on the loop of the step shown or the one of a line clicked', async () => {
  const outer = lineOf('number_pyramid', 'for (int i');
  const inner = lineOf('number_pyramid', 'for (int k');
  const rowEnd = lineOf('number_pyramid', 'out.printf("\\n")');
  await open(linkOf({ program: 'number_pyramid', rows: 3 }, 1), 1);
  const at = () =>
    page.evaluate(() => {
      const stepper = window.figuresPage.steps.stepper;
      const step = stepper.callOf(stepper.shown);
      return [step.line, step.kind, step.outcome, step.counters.find((c) => c.name === 'i')?.value];
    });
  // At the outer loop's first test: its next pass is its test for row 2.
  await page.click('#step-pass');
  await poll(async () => ((await at())[3] === 2 ? true : undefined), 'the next pass');
  assert.deepEqual(await at(), [outer, 'test', true, 2]);
  // The inner loop chosen by its line: out of it, the row's line end.
  await page.click(`#source .line[data-line="${inner}"]`);
  assert.equal(await page.$eval('#step-loop', (n) => n.value), String(inner));
  const before = await shown();
  await page.click('#step-out');
  await poll(async () => ((await shown()) !== before ? true : undefined), 'out of the loop');
  assert.deepEqual(await at(), [rowEnd, 'statement', null, 2]);
  const previous = await page.evaluate(() => {
    const stepper = window.figuresPage.steps.stepper;
    const step = stepper.callOf(stepper.shown - 1);
    return [step.line, step.outcome];
  });
  assert.deepEqual(previous, [inner, false]);
  // The loop of the step shown, by default: from the line end, the outer one.
  await page.select('#step-loop', '');
  await page.click('#step-pass');
  await poll(async () => ((await at())[3] === 3 ? true : undefined), 'the next pass of the rows');
  assert.deepEqual(await at(), [outer, 'test', true, 3]);
  // Out of the outer loop there is no step after it: the last step shown.
  await page.click('#step-out');
  await poll(
    () => page.evaluate(() => (window.figuresPage.steps.stepper.total !== null ? true : undefined)),
    'the end',
  );
  await poll(
    async () =>
      (await shown()) === (await page.evaluate(() => window.figuresPage.steps.stepper.total))
        ? true
        : undefined,
    'the last step',
  );
  assert.deepEqual(await at(), [outer, 'test', false, 4]);
});

test('the controls by keyboard: what a step is, Go to step, the loop', async () => {
  await page.goto(`${site.url}?program=growing_stack&rows=3`);
  await poll(
    () => page.evaluate(() => (window.figuresPage?.state === 'running' ? true : undefined)),
    'the run',
  );
  // Each control has a name.
  const names = await page.evaluate(() =>
    ['step-granularity', 'step-go', 'step-loop', 'step-pass', 'step-out'].map((id) => {
      const node = document.getElementById(id);
      return node.labels?.[0]?.textContent.trim().split('\n')[0] || node.textContent.trim();
    }),
  );
  assert.match(names[0], /^Steps:/);
  assert.match(names[1], /^Go to step/);
  assert.match(names[2], /^Loop/);
  assert.deepEqual(names.slice(3), ['Next pass', 'Out of the loop']);
  // Every statement chosen, then step mode turned on: the run steps by statements.
  await page.focus('#step-granularity');
  await page.select('#step-granularity', 'statements');
  await page.focus('#step-mode');
  await page.keyboard.press(' ');
  await poll(
    () =>
      page.evaluate(() => {
        const stepper = window.figuresPage.steps.stepper;
        return stepper?.shown === 1 && stepper.mode === 'statements' ? true : undefined;
      }),
    'the run stepped by statements',
  );
  await page.focus('#step-go');
  await page.keyboard.down('Control');
  await page.keyboard.press('a');
  await page.keyboard.up('Control');
  await page.keyboard.type('6');
  await page.keyboard.press('Tab');
  await poll(async () => ((await shown()) === 6 ? true : undefined), 'step 6');
  assert.match(await page.$eval('#step-position', (n) => n.textContent), /^step 6 of /);
});

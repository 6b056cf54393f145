// Step mode in a real browser: a figure run one console call at a time, each
// call's line, counters and bytes the program's own, each screen on the way
// the native console's for the same bytes.
//
//   node tests/web/step_test.mjs SITE_DIR EXPECTED_SCREENS_PROGRAM NATIVE_BIN_DIR
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { readFileSync } from 'node:fs';
import { join } from 'node:path';
import { after, before } from 'node:test';
import { openSite, poll, screenOf, test, openAtStep, sourceLineOf } from './browser.mjs';

const [siteDir, expectedProgram, nativeBin] = process.argv.slice(2);
if (!siteDir || !expectedProgram || !nativeBin) {
  console.error('usage: node step_test.mjs SITE_DIR EXPECTED_SCREENS_PROGRAM NATIVE_BIN_DIR');
  process.exit(2);
}

// The line of a figure's source (the site's copy) that holds `text`: the
// one such line, or the nth (from 1) where there are more.
const lineOf = (program, text, nth) => sourceLineOf(siteDir, program, text, nth);

// One figure of each family, at a small row count, and calls whose line
// and counters are worked out by hand from the figure's loops.
const families = [
  {
    family: 'mirrored',
    program: 'number_rhombus',
    rows: 3,
    calls: {
      1: [lineOf('number_rhombus', 'out.printf("%*s"'), { n: 3, i: 1, m: 1 }],
      7: [lineOf('number_rhombus', 'out.printf("%3d"'), { n: 3, i: 2, m: 2, j: -2, k: 3 }],
      8: [lineOf('number_rhombus', 'out.printf("\\n")'), { n: 3, i: 2, m: 2, j: -3 }],
      13: [lineOf('number_rhombus', 'out.printf("%3d"'), { n: 3, i: 3, m: 3, j: -2, k: 4 }],
    },
  },
  {
    family: 'letter',
    program: 'letter_arch',
    rows: 3,
    calls: {
      4: [lineOf('letter_arch', 'out.printf("%3c"'), { n: 3, i: 3, ch: 67, j: 3 }],
      7: [lineOf('letter_arch', 'out.printf("\\n")'), { n: 3, i: 3, ch: 65 }],
      10: [lineOf('letter_arch', 'out.printf("%*c"'), { n: 3, i: 2, ch: 66, j: 2 }],
    },
  },
  {
    family: 'indented',
    program: 'rising_ramp',
    rows: 3,
    calls: {
      6: [lineOf('rising_ramp', 'out.printf("%3d"'), { n: 3, i: 2, j: 3, k: 2 }],
      8: [lineOf('rising_ramp', 'out.printf("%*s"'), { n: 3, i: 3, j: 3 }],
      12: [lineOf('rising_ramp', 'out.printf("\\n")'), { n: 3, i: 3, j: 6 }],
    },
  },
  {
    family: 'flush',
    program: 'growing_stack',
    rows: 3,
    calls: {
      4: [lineOf('growing_stack', 'out.printf("%3d"'), { n: 3, i: 2, j: 2 }],
      8: [lineOf('growing_stack', 'out.printf("%3d"'), { n: 3, i: 3, j: 3 }],
      9: [lineOf('growing_stack', 'out.printf("\\n")'), { n: 3, i: 3 }],
    },
  },
  {
    family: 'countdown',
    program: 'countdown_rows',
    rows: 3,
    calls: {
      1: [lineOf('countdown_rows', 'out.printf("%5d"'), { n: 3, x: 0, i: 1, v: 0, j: 1 }],
      4: [lineOf('countdown_rows', 'out.printf("%5d"'), { n: 3, x: 2, i: 2, v: 1, j: 2 }],
      5: [lineOf('countdown_rows', 'out.printf("\\n\\n")'), { n: 3, x: 2, i: 2, v: 0 }],
      6: [lineOf('countdown_rows', 'out.printf("%5d"'), { n: 3, x: 5, i: 3, v: 5, j: 1 }],
    },
  },
  {
    family: 'binary',
    program: 'binary_wedge',
    rows: 3,
    calls: {
      1: [lineOf('binary_wedge', 'out.printf("SECOND METHOD'), { n: 3 }],
      5: [lineOf('binary_wedge', 'out.printf("0 ")', 2), { n: 3, i: 2, j: 2 }],
      8: [lineOf('binary_wedge', 'out.printf("1 ")', 2), { n: 3, i: 3, j: 2 }],
    },
  },
  {
    family: 'starred',
    program: 'starred_wedge',
    rows: null,
    calls: {
      5: [lineOf('starred_wedge', 'out.printf(" *")'), { i: 1, j: 1 }],
      10: [lineOf('starred_wedge', 'out.printf("%2d"'), { i: 2, j: 2 }],
      12: [lineOf('starred_wedge', 'out.printf("\\n")'), { i: 2 }],
    },
  },
];

// The lines the tests below name: the rhombus's cells and indent, the stack's cells.
const rhombusCells = lineOf('number_rhombus', 'out.printf("%3d"');
const rhombusIndent = lineOf('number_rhombus', 'out.printf("%*s"');
const stackCells = lineOf('growing_stack', 'out.printf("%3d"');

const decoder = new TextDecoder('latin1');
const asPipe = (text) => text.replaceAll('\r\n', '\n');
const linkOf = ({ program, rows }, step = 1) =>
  `?program=${program}${rows === null ? '' : `&rows=${rows}`}&step=${step}`;
const screenKey = ({ program, rows }, cut) => `${program}${rows === null ? '' : `:${rows}`}@${cut}`;

// The lines of a figure's source that make a console call.
function callLines(program) {
  const lines = readFileSync(join(siteDir, 'figures', `${program}.cpp`), 'utf8').split('\n');
  return new Set(lines.flatMap((line, i) => (/\bout\.printf\(/.test(line) ? [i + 1] : [])));
}

// What the native program writes through a pipe, answered with the rows.
function native({ program, rows }) {
  return execFileSync(join(nativeBin, program), {
    input: rows === null ? '' : `${rows}\n`,
    encoding: 'latin1',
  });
}

let opened;
let site;
let page;

before(async () => {
  opened = await openSite(siteDir);
  ({ site, page } = opened);
});

after(() => opened?.close());

// Opens the link and waits until the stepper shows call `step`.
const open = (link, step) => openAtStep(page, `${site.url}${link}`, step);

// The whole trace of the stepped run: each call's line, counters and bytes,
// after going to its end.
function traceOf() {
  return page.evaluate(async () => {
    const stepper = window.figuresPage.steps.stepper;
    await stepper.toEnd();
    const calls = [];
    for (let k = 1; k <= stepper.total; k++) {
      const call = stepper.callOf(k);
      calls.push({
        line: call.line,
        counters: Object.fromEntries(call.counters.map((c) => [c.name, c.value])),
        wrote: Array.from(call.wrote),
      });
    }
    return { calls, before: Array.from(stepper.trace.bytes(-1, 0)) };
  });
}

const showCall = (k) =>
  page.evaluate(async (call) => {
    await window.figuresPage.steps.stepper.show(call);
    return window.figuresPage.steps.stepper.shown;
  }, k);

for (const figure of families) {
  test(`${figure.family} (${figure.program}): every call's line, bytes, screen and counters`, async () => {
    await open(linkOf(figure), 1);
    const { calls, before: start } = await traceOf();
    const lines = callLines(figure.program);
    for (const [k, call] of calls.entries()) {
      assert.ok(lines.has(call.line), `call ${k + 1}: line ${call.line} makes no console call`);
    }
    // The calls' bytes, one after another, are the native figure's.
    const wrote = calls.map((call) => asPipe(decoder.decode(new Uint8Array(call.wrote))));
    const figureText = wrote.join('');
    const nativeText = native(figure);
    assert.equal(nativeText.slice(nativeText.length - figureText.length), figureText);
    const prompt = nativeText.slice(0, nativeText.length - figureText.length);
    const answer = figure.rows === null ? '' : `${figure.rows}\n`;
    assert.ok(asPipe(decoder.decode(new Uint8Array(start))).endsWith(prompt + answer));
    // The counters worked out from the loops.
    for (const [k, [line, counters]] of Object.entries(figure.calls)) {
      assert.deepEqual(calls[k - 1], { ...calls[k - 1], line, counters }, `call ${k}`);
    }
    // The screen after each call (every call of the figure), going back from
    // the end: the native screen of the figure cut there.
    const cuts = [];
    let at = 0;
    for (const text of wrote) cuts.push((at += text.length));
    const expected = JSON.parse(
      execFileSync(
        expectedProgram,
        cuts.map((cut) => screenKey(figure, cut)),
        { encoding: 'utf8' },
      ),
    );
    for (let k = calls.length; k >= 1; k--) {
      assert.equal(await showCall(k), k);
      assert.deepEqual(
        await screenOf(page),
        expected[screenKey(figure, cuts[k - 1])],
        `after call ${k}`,
      );
    }
    // Back, then Step: the same screen again.
    let middle = Math.ceil(calls.length / 2);
    while (!/\S/.test(wrote[middle - 1])) middle += 1;
    await showCall(middle);
    const shown = await screenOf(page);
    await page.evaluate(() => window.figuresPage.steps.stepper.back());
    assert.notDeepEqual(await screenOf(page), shown, 'Back changed nothing');
    await page.evaluate(() => window.figuresPage.steps.stepper.step());
    assert.deepEqual(await screenOf(page), shown);
  });
}

test('a run in step mode writes the bytes of a plain run', async () => {
  await page.goto(`${site.url}?program=number_pyramid`);
  await page.waitForFunction(() => window.figuresPage !== undefined);
  const runOnce = (stepped) =>
    page.evaluate(async (stepMode) => {
      const bytes = [];
      window.figuresPage.onOutput = (chunk) => bytes.push(...chunk);
      document.getElementById('step-mode').checked = stepMode;
      const ended = window.figuresPage.run('number_pyramid', '14\rx');
      if (stepMode) {
        while (!window.figuresPage.steps.stepper?.shown)
          await new Promise((r) => setTimeout(r, 20));
        await window.figuresPage.steps.stepper.toEnd();
      }
      await ended;
      return bytes;
    }, stepped);
  const plain = await runOnce(false);
  const stepped = await runOnce(true);
  assert.ok(plain.length > 500);
  assert.deepEqual(stepped, plain);
});

test('the position, the highlighted line, what was written, the counters, the announcement', async () => {
  await open('?program=number_rhombus&rows=3&step=7', 7);
  // The address names the row count read, then the call shown once the steps pause.
  await poll(
    () => (/[?&]rows=3&step=7$/.test(page.url()) ? true : undefined),
    'the link to call 7',
  );
  const view = await page.evaluate(() => ({
    position: document.getElementById('step-position').textContent,
    current: [...document.querySelectorAll('#source .line[aria-current]')].map(
      (n) => n.dataset.line,
    ),
    wrote: document.getElementById('step-wrote').textContent,
    region: document.querySelector('[role="region"][aria-label="Counters"]')?.innerText,
    said: document.getElementById('step-announce').textContent,
  }));
  assert.match(view.position, /^call 7 of (at least )?\d+$/);
  assert.deepEqual(view.current, [`${rhombusCells}`]);
  assert.equal(view.wrote, `Line ${rhombusCells} wrote "  2" (2 spaces then 2).`);
  // j and k changed since call 6 (the cell before, k = 2, j = -1).
  assert.equal(
    view.region.replace(/\s+/g, ' ').trim(),
    'Counters at call 7 n 3 i 2 m 2 j -2 (changed) k 3 (changed)',
  );
  assert.equal(
    view.said,
    `call 7: line ${rhombusCells} wrote "  2" (2 spaces then 2); n = 3, i = 2, m = 2, j = -2, k = 3`,
  );
  // The indent call before it: a run of blanks counted.
  await showCall(4);
  assert.equal(
    await page.$eval('#step-wrote', (n) => n.textContent),
    `Line ${rhombusIndent} wrote 34 spaces.`,
  );
  // The address bar follows: a link to this call.
  await poll(() => (/[?&]step=4\b/.test(page.url()) ? true : undefined), 'the link to call 4');
  assert.match(page.url(), /[?&]rows=3\b/);
  await page.evaluate(() => window.figuresPage.steps.stepper.toEnd());
  assert.equal(await page.$eval('#step-position', (n) => n.textContent), 'call 23 of 23');
});

test('from a cell to its call and line, and from a line to its cells', async () => {
  await open('?program=number_rhombus&rows=3&step=23', 23);
  const box = await page.$eval('.xterm-screen', (n) => {
    const r = n.getBoundingClientRect();
    return { x: r.left, y: r.top, w: r.width / 80, h: r.height / 25 };
  });
  // Row 2 (the figure's first), column 40: the 1 of the first row.
  await page.mouse.move(box.x + 39.5 * box.w, box.y + 1.5 * box.h);
  assert.equal(
    await page.$eval('#step-pointed', (n) => n.textContent),
    `Row 2, column 40: '1', written by call 2 at line ${rhombusCells}; n = 3, i = 1, m = 1, j = 1, k = 1.`,
  );
  assert.deepEqual(
    await page.$$eval('#source .line.pointed', (n) => n.map((l) => l.dataset.line)),
    [`${rhombusCells}`],
  );
  // The same row's indent: the call on the indent's line.
  await page.mouse.move(box.x + 3.5 * box.w, box.y + 1.5 * box.h);
  assert.match(
    await page.$eval('#step-pointed', (n) => n.textContent),
    new RegExp(`^Row 2, column 4: a blank, written by call 1 at line ${rhombusIndent};`),
  );
  // The cells' line wrote the 2m - 1 three-column cells of each row: 3 * 9 cells.
  await page.hover(`#source .line[data-line="${rhombusCells}"]`);
  const marked = await page.$$eval('.step-mark.step-line', (marks) =>
    marks.map((m) => Math.round((parseFloat(m.style.width) * 80) / 100)),
  );
  assert.equal(marked.length, 5);
  assert.equal(
    marked.reduce((a, b) => a + b, 0),
    3 * (1 + 3 + 5 + 3 + 1),
  );
});

test('keyboard only: step mode turned on, Step, Back, Play, To the end, pointing at cells', async () => {
  await page.goto(`${site.url}?program=growing_stack&rows=3`);
  await poll(
    () => page.evaluate(() => (window.figuresPage?.state === 'running' ? true : undefined)),
    'the run',
  );
  await page.focus('#step-mode');
  // The key ' ', not its code 'Space', which puppeteer's keyboard in firefox does not know.
  await page.keyboard.press(' ');
  await poll(
    () => page.evaluate(() => (window.figuresPage.steps.stepper?.shown === 1 ? true : undefined)),
    'the stepped run',
  );
  // Each control has a name, and Tab reaches it.
  const names = await page.evaluate(() =>
    ['step-back', 'step-next', 'step-play', 'step-end', 'step-speed'].map((id) => {
      const node = document.getElementById(id);
      return node.labels?.[0]?.textContent.trim() || node.textContent.trim();
    }),
  );
  assert.deepEqual(names.slice(0, 4), ['Back', 'Step', 'Play', 'To the end']);
  assert.match(names[4], /^Speed/);
  await page.focus('#step-next');
  await page.keyboard.press('Enter');
  await page.keyboard.press('Enter');
  const shown = () => page.evaluate(() => window.figuresPage.steps.stepper.shown);
  await poll(async () => ((await shown()) === 3 ? true : undefined), 'two steps');
  // One step, said once.
  await page.evaluate(() => {
    window.said = [];
    new MutationObserver(() =>
      window.said.push(document.getElementById('step-announce').textContent),
    ).observe(document.getElementById('step-announce'), {
      childList: true,
      characterData: true,
      subtree: true,
    });
  });
  await page.keyboard.press('Enter');
  await poll(async () => ((await shown()) === 4 ? true : undefined), 'a third step');
  await page.evaluate(() => new Promise((done) => setTimeout(done, 100)));
  assert.deepEqual(await page.evaluate(() => window.said), [
    `call 4: line ${stackCells} wrote "  2" (2 spaces then 2); n = 3, i = 2, j = 2`,
  ]);
  await page.keyboard.down('Shift');
  await page.keyboard.press('Tab');
  await page.keyboard.up('Shift');
  assert.equal(await page.evaluate(() => document.activeElement.id), 'step-back');
  await page.keyboard.press('Enter');
  await poll(async () => ((await shown()) === 3 ? true : undefined), 'back one');
  // In the terminal, the cursor keys step.
  await page.focus('.xterm-helper-textarea');
  await page.keyboard.press('ArrowRight');
  await poll(async () => ((await shown()) === 4 ? true : undefined), 'a step from the terminal');
  await page.keyboard.press('ArrowLeft');
  await page.keyboard.press('ArrowLeft');
  await poll(async () => ((await shown()) === 2 ? true : undefined), 'back from the terminal');
  await page.focus('#step-speed');
  await page.select('#step-speed', '100');
  await page.focus('#step-play');
  await page.keyboard.press('Enter');
  await poll(async () => ((await shown()) === 9 ? true : undefined), 'played to the end');
  await page.evaluate(() => window.figuresPage.steps.stepper.show(1));
  await page.focus('#step-end');
  await page.keyboard.press('Enter');
  await poll(async () => ((await shown()) === 9 ? true : undefined), 'to the end');
  // The arrow keys point at cells: row 2, column 3 holds the first row's 1.
  await page.focus('#step-cells');
  await page.keyboard.press('PageUp');
  await page.keyboard.press('Home');
  await page.keyboard.press('ArrowDown');
  await page.keyboard.press('ArrowRight');
  await page.keyboard.press('ArrowRight');
  assert.equal(
    await page.$eval('#step-pointed', (n) => n.textContent),
    `Row 2, column 3: '1', written by call 1 at line ${stackCells}; n = 3, i = 1, j = 1.`,
  );
  // At the end the key wait is due: a key ends the program, the figure stays.
  await page.focus('.xterm-helper-textarea');
  await page.keyboard.press('x');
  await poll(
    () => page.evaluate(() => (window.figuresPage.state === 'ended' ? true : undefined)),
    'the end',
  );
});

test('a stepped run held at a call ends when another takes its place; the status says each stage', async () => {
  await open('?program=number_rhombus&rows=3&step=2', 2);
  const status = () => page.evaluate(() => document.getElementById('status').textContent);
  assert.match(await status(), /^Running number_rhombus one call at a time: → and ← /);
  const outcome = await page.evaluate(async () => {
    const first = window.figuresPage.run('number_rhombus', '3\r');
    while (!window.figuresPage.steps.stepper?.shown) await new Promise((r) => setTimeout(r, 20));
    const held = window.figuresPage.steps.stepper;
    window.figuresPage.run('number_rhombus', '2\r');
    const late = new Promise((done) => setTimeout(() => done('still held'), 5000));
    return { first: await Promise.race([first, late]), ended: held.ended };
  });
  assert.deepEqual(outcome, { first: null, ended: true });
  await poll(
    () => page.evaluate(() => (window.figuresPage.steps.stepper?.shown === 1 ? true : undefined)),
    'the next stepped run',
  );
  await page.evaluate(() => window.figuresPage.steps.stepper.toEnd());
  await poll(async () => (/waits for a key/.test(await status()) ? true : undefined), 'key wait');
  // Only the new run's figure is on the screen: its first row, then its cells.
  const screen = await page.evaluate(() => {
    const buffer = window.figuresTerminal.buffer.active;
    const rows = [];
    for (let y = 0; y < buffer.length; y++) rows.push(buffer.getLine(y).translateToString(true));
    return rows.join('\n');
  });
  assert.doesNotMatch(screen, / 3 /);
  await page.focus('.xterm-helper-textarea');
  await page.keyboard.press('x');
  await poll(
    async () => (/ended \(status 0\)\. To run it again/.test(await status()) ? true : undefined),
    'the end',
  );
});

test('on a laptop the terminal, the call shown, its line and the counters are in view together', async () => {
  await page.setViewport({ width: 1366, height: 768 });
  try {
    await open('?program=number_rhombus&rows=3&step=7', 7);
    const boxes = await page.evaluate(() => {
      const box = (node) => {
        const { top, bottom } = node.getBoundingClientRect();
        return { top, bottom };
      };
      return {
        height: window.innerHeight,
        terminal: box(document.getElementById('terminal-frame')),
        line: box(document.querySelector('#source .line[aria-current]')),
        counters: box(document.getElementById('counters')),
      };
    });
    // Firefox lays out in sixtieths of a pixel: the counters held at the foot end 0.00002 px past it.
    const slack = 0.01;
    for (const what of ['terminal', 'line', 'counters']) {
      const { top, bottom } = boxes[what];
      assert.ok(top >= -slack && bottom <= boxes.height + slack, `${what} in view`);
    }
    assert.ok(boxes.line.bottom <= boxes.counters.top, 'the line above the counters');
  } finally {
    await page.setViewport({ width: 1600, height: 1000 });
  }
});

// The terminal's rows (those scrolled back to too) and its cursor after the
// call shown, and after the run's bytes up to it written whole on a
// terminal of the same make: the first row that differs, if one does.
function againstWholeRun() {
  return page.evaluate(async () => {
    const terminal = window.figuresTerminal;
    const stepper = window.figuresPage.steps.stepper;
    const whole = new terminal.constructor({
      cols: terminal.cols,
      rows: terminal.rows,
      scrollback: terminal.options.scrollback,
      convertEol: false,
    });
    try {
      await new Promise((done) => whole.write(stepper.trace.bytes(-1, stepper.shown), done));
      const rowsOf = (of) => {
        const buffer = of.buffer.active;
        const lines = [];
        for (let y = 0; y < buffer.length; y++) lines.push(buffer.getLine(y).translateToString());
        return { lines, cursor: [buffer.cursorX, buffer.cursorY], top: buffer.baseY };
      };
      const [shown, expected] = [rowsOf(terminal), rowsOf(whole)];
      const row = shown.lines.findIndex((line, y) => line !== expected.lines[y]);
      const summary = ({ lines, cursor, top }) => ({
        rows: lines.length,
        cursor,
        top,
        differs: row < 0 ? null : [row, lines[row]],
      });
      return { call: stepper.shown, shown: summary(shown), expected: summary(expected) };
    } finally {
      whole.dispose();
    }
  });
}

// Large runs, far more rows than the screen and the scrollback hold: Back
// writes only those again.
const largeRuns = [
  ['number_rhombus', 1000],
  ['growing_stack', 2000],
  ['binary_wedge', 2000],
  ['letter_arch', 1000],
  ['countdown_rows', 600],
];

for (const [program, rows] of largeRuns) {
  test(`${program} ${rows} rows: Back straight after To the end, and at the middle, shows the whole run's rows`, async () => {
    await open(`?program=${program}&rows=${rows}&step=1`, 1);
    // To the end and Back pressed together, the end not yet known.
    const atEnd = await page.evaluate(async () => {
      const stepper = window.figuresPage.steps.stepper;
      const known = stepper.total;
      await Promise.all([stepper.toEnd(), stepper.back()]);
      return { known, total: stepper.total, shown: stepper.shown };
    });
    assert.equal(atEnd.known, null);
    assert.ok(atEnd.total > 100_000, `${atEnd.total} calls`);
    assert.equal(atEnd.shown, atEnd.total - 1);
    const end = await againstWholeRun();
    assert.deepEqual(end.shown, end.expected, `after call ${end.call}`);
    assert.ok(end.shown.rows > 5000, `${end.shown.rows} rows`);
    const middle = Math.floor(atEnd.total / 2);
    await showCall(middle + 1);
    await page.evaluate(() => window.figuresPage.steps.stepper.back());
    const half = await againstWholeRun();
    assert.equal(half.call, middle);
    assert.deepEqual(half.shown, half.expected, `after call ${middle}`);
    await page.evaluate(() => window.figuresPage.steps.stepper.toEnd());
  });
}

// `check` evaluated in the page, or an error when the page does not answer
// within `seconds` (its script caught in a loop).
async function answered(check, seconds = 10) {
  let timer;
  const late = new Promise((_, fail) => {
    timer = setTimeout(
      () => fail(new Error(`the page did not answer in ${seconds} s`)),
      seconds * 1000,
    );
  });
  try {
    return await Promise.race([page.evaluate(check), late]);
  } finally {
    clearTimeout(timer);
  }
}

// The panel once the last call kept is shown and the program has drawn the
// rest of its figure (undefined before).
const atLastKept = () =>
  answered(() => {
    const stepper = window.figuresPage.steps.stepper;
    if (stepper.total === null || stepper.shown !== stepper.total) return undefined;
    const text = (id) => document.getElementById(id).textContent;
    return {
      shown: stepper.shown,
      full: stepper.trace.full,
      wrote: stepper.callOf(stepper.shown).wrote.length,
      position: text('step-position'),
      limit: document.getElementById('step-limit').hidden ? null : text('step-limit'),
      line: text('step-wrote'),
      said: text('step-announce'),
    };
  });

// A key typed on the terminal ends the program's key wait.
async function keyEnds() {
  await page.focus('.xterm-helper-textarea');
  await page.keyboard.press('x');
  await poll(
    () => answered(() => (window.figuresPage.state === 'ended' ? true : undefined)),
    'the key wait ended by a key',
  );
}

test('To the end on a run past the calls kept settles on the last call kept, the page answering all the while', async () => {
  await open('?program=number_hourglass&rows=2000&step=1', 1);
  await page.click('#step-end');
  const panel = await poll(atLastKept, 'the last call kept shown', 120);
  assert.equal(panel.shown, 3_000_000);
  assert.equal(panel.full, true);
  assert.equal(panel.position, 'call 3000000 of 3000000');
  assert.match(panel.limit, /^Only the first 3,000,000 calls are kept/);
  await keyEnds();
});

test('Step at the last call kept of a 4000-row figure: its text cut, no step past it, then the key wait takes a key', async () => {
  await open('?program=number_hourglass&rows=4000&step=2999999', 2999999);
  // Two Steps while the program draws on past the calls kept.
  await page.click('#step-next');
  await page.click('#step-next');
  const panel = await poll(atLastKept, 'the last call kept shown', 180);
  assert.equal(panel.shown, 3_000_000);
  assert.equal(panel.position, 'call 3000000 of 3000000');
  assert.ok(panel.wrote > 100_000_000, `${panel.wrote} bytes`);
  // Its first bytes quoted, the rest counted.
  for (const [what, text, pattern] of [
    ['the line', panel.line, /^Line \d+ wrote "[^"]+" … and ([\d,]+) more bytes\.$/],
    [
      'the announcement',
      panel.said,
      /^call \d+ of \d+: line \d+ wrote "[^"]+" … and ([\d,]+) more bytes; /,
    ],
  ]) {
    const [, more] = text.match(pattern) ?? assert.fail(`${what}: ${text.slice(0, 300)}`);
    const quoted = JSON.parse(text.match(/"[^"]+"/)[0]).replaceAll('\n', '\r\n');
    assert.equal(Number(more.replaceAll(',', '')) + Buffer.byteLength(quoted), panel.wrote, what);
    assert.ok(text.length < 500, `${what}: ${text.length} characters`);
  }
  await page.click('#step-next');
  assert.equal((await atLastKept()).shown, 3_000_000);
  await keyEnds();
});

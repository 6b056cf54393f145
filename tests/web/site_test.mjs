// The site in a real browser: each program runs in the page's terminal and
// shows the screens the native console shows, as the terminal tests expect
// them (expected_screens, built by the test build, gives them).
//
//   node tests/web/site_test.mjs SITE_DIR EXPECTED_SCREENS_PROGRAM
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { readFileSync } from 'node:fs';
import { join } from 'node:path';
import { after, before } from 'node:test';
import { engine, openSite, poll, screenOf, test } from './browser.mjs';

const [siteDir, expectedProgram] = process.argv.slice(2);
if (!siteDir || !expectedProgram) {
  console.error('usage: node site_test.mjs SITE_DIR EXPECTED_SCREENS_PROGRAM');
  process.exit(2);
}

// One case a line: the link the page is opened with, the keys pressed once
// the program has started (puppeteer key names; a string of several
// characters is typed), the screen expected then (an argument of
// expected_screens), and the key that ends the wait, after which the
// figure stays. `glyphs`: the screen must show codes past 127.
// prettier-ignore
const cases = [
  { name: 'mirrored figure', link: '?program=number_rhombus', keys: ['4', 'Enter'], screen: 'number_rhombus:4', end: 'x' },
  { name: 'mirrored rows past column 80', link: '?program=number_pyramid', keys: ['15', 'Enter'], screen: 'number_pyramid:15', end: 'Enter' },
  { name: 'decorated figure', link: '?program=binary_wedge', keys: ['6', 'Enter'], screen: 'binary_wedge:6', end: 'x' },
  { name: 'fixed figure', link: '?program=starred_wedge', keys: [], screen: 'starred_wedge', end: 'x' },
  { name: 'letter figure', link: '?program=letter_arch', keys: ['5', 'Enter'], screen: 'letter_arch:5', end: 'x' },
  { name: 'number triangle', link: '?program=rising_ramp', keys: ['7', 'Enter'], screen: 'rising_ramp:7', end: 'x' },
  { name: 'number triangle wrapped at column 80', link: '?program=wrapped_ramp', keys: ['14', 'Enter'], screen: 'wrapped_ramp:14', end: 'x' },
  { name: 'Backspace edits the answer', link: '?program=number_funnel', keys: ['45', 'Backspace', 'Enter'], screen: 'number_funnel:4', end: 'x' },
  { name: 'zero rows', link: '?program=number_hourglass', keys: ['0', 'Enter'], screen: 'number_hourglass:0', end: 'x' },
  { name: 'a large row count: the last screen', link: '?program=number_rhombus', keys: ['1000', 'Enter'], screen: 'number_rhombus:1000', end: 'x', seconds: 90 },
  // More than the terminal takes unshown at once (50 MB): the page hands it over in pieces.
  { name: 'a figure of over 80 MB', link: '?program=number_rhombus', keys: ['3000', 'Enter'], screen: 'number_rhombus:3000', end: 'x', seconds: 120 },
  { name: 'glyph rows of a letter figure', link: '?program=letter_steps', keys: ['130', 'Enter'], screen: 'letter_steps:130', end: 'x', glyphs: true },
  { name: 'a function key ends the wait', link: '?program=number_pyramid', keys: ['2', 'Enter'], screen: 'number_pyramid:2', end: 'F5' },
  { name: 'a cursor key ends the wait', link: '?program=countdown_stack', keys: ['3', 'Enter'], screen: 'countdown_stack:3', end: 'ArrowUp' },
  { name: 'link: the program at its prompt', link: '?program=hollow_rhombus', keys: [], screen: 'hollow_rhombus:' },
  { name: 'link with rows: drawn at once', link: '?program=letter_arch&rows=5', keys: [], screen: 'letter_arch:5', end: 'x' },
  { name: 'figures lists the programs', link: '?program=figures', keys: [], screen: 'figures', endsAlone: true },
];

const programOf = (link) => new URLSearchParams(link).get('program');
// Every screen the tests below compare with: the cases', each prompt a case
// types at, and the other tests'.
const screens = new Set([
  ...cases.map((c) => c.screen),
  ...cases.filter((c) => c.keys.length > 0).map((c) => `${programOf(c.link)}:`),
  'tail_ramp:3',
  'tail_ramp:',
  'digit_ramp:',
  'number_funnel:7',
  'growing_stack:7',
  'number_rhombus:3',
  'tail_stack:',
]);
const expected = JSON.parse(execFileSync(expectedProgram, [...screens], { encoding: 'utf8' }));

// A module whose program writes a line and then loops without ever calling
// the page again (the suspension calls it exports do nothing): nothing it
// does lets its thread take a message.
function loopingModule() {
  const text = [...Buffer.from('Looping\r\n')];
  // Sizes and counts as unsigned LEB128.
  const size = (n) => (n < 0x80 ? [n] : [(n & 0x7f) | 0x80, ...size(n >> 7)]);
  const vector = (items) => [...size(items.length), ...items.flat()];
  const name = (s) => vector([...Buffer.from(s)]);
  const section = (id, bytes) => [id, ...size(bytes.length), ...bytes];
  const body = (...code) => vector([0, ...code, 0x0b]);
  const [i32, func, call, loop, br] = [0x7f, 0x60, 0x10, 0x03, 0x0c];
  const exported = [
    ['_start', 1],
    ['asyncify_get_state', 2],
    ['figures_suspend_area', 3],
    ['asyncify_start_unwind', 4],
    ['asyncify_stop_unwind', 5],
    ['asyncify_start_rewind', 6],
    ['asyncify_stop_rewind', 7],
  ];
  return Uint8Array.from([
    ...[0x00, 0x61, 0x73, 0x6d, 0x01, 0x00, 0x00, 0x00],
    // (i32 i32 i32) -> (), () -> (), () -> i32, (i32) -> ()
    ...section(
      1,
      vector([
        [func, 3, i32, i32, i32, 0],
        [func, 0, 0],
        [func, 0, 1, i32],
        [func, 1, i32, 0],
      ]),
    ),
    ...section(2, vector([[...name('figures'), ...name('write'), 0x00, 0]])),
    ...section(3, vector([[1], [2], [2], [3], [1], [3], [1]])),
    ...section(5, vector([[0x00, 1]])),
    ...section(
      7,
      vector([[...name('memory'), 0x02, 0], ...exported.map(([n, f]) => [...name(n), 0x00, f])]),
    ),
    ...section(
      10,
      vector([
        // write(1, 16, 9), then loop { br 0 } for ever
        body(0x41, 1, 0x41, 16, 0x41, text.length, call, 0, loop, 0x40, br, 0, 0x0b),
        body(0x41, 0),
        body(0x41, 0),
        body(),
        body(),
        body(),
        body(),
      ]),
    ),
    ...section(11, vector([[0x00, 0x41, 16, 0x0b, ...vector(text)]])),
  ]);
}

// The server gives the looping module in place of one program's, and
// another program's module late; no other test here runs either.
const loopingProgram = 'compact_stack';
const lateProgram = 'growing_stack';
const lateMs = 400;
const failingProgram = 'tail_stack';
const failing = { refuse: false, fetches: 0 };
// The terminal widget's module, held back while `release` is set, until it
// is called: the page's first screen is what shows meanwhile.
const widget = { release: null };

let opened;
let site;
let page;

before(async () => {
  opened = await openSite(siteDir, {
    extra: {
      [`/bin/${loopingProgram}.wasm`]: loopingModule(),
      [`/bin/${lateProgram}.wasm`]: async () => {
        await new Promise((done) => setTimeout(done, lateMs));
        return readFileSync(join(siteDir, 'bin', `${lateProgram}.wasm`));
      },
      // Refused once when the test of a failed load asks it to be.
      [`/bin/${failingProgram}.wasm`]: () => {
        failing.fetches += 1;
        if (failing.refuse) {
          failing.refuse = false;
          return null;
        }
        return readFileSync(join(siteDir, 'bin', `${failingProgram}.wasm`));
      },
      '/xterm/xterm.js': async () => {
        if (widget.release) await new Promise((done) => widget.release.push(done));
        return readFileSync(join(siteDir, 'xterm', 'xterm.js'));
      },
    },
  });
  ({ site, page } = opened);
});

after(() => opened?.close());

function difference(shown, wanted) {
  for (let y = 0; y < wanted.length; y++) {
    if (shown[y] !== wanted[y]) {
      return `line ${y}: ${JSON.stringify(shown[y])} instead of ${JSON.stringify(wanted[y])}`;
    }
  }
  return shown.length === wanted.length ? '' : `${shown.length} lines`;
}

// Polls until the terminal shows `wanted`; fails with the first line that
// differs otherwise.
async function expectScreen(wanted, seconds = 20) {
  let shown = [];
  try {
    await poll(
      async () => {
        shown = await screenOf(page);
        return difference(shown, wanted) === '' ? true : undefined;
      },
      'the screen',
      seconds,
    );
  } catch {
    assert.fail(`${difference(shown, wanted)}\n${shown.join('\n')}`);
  }
}

const state = () => page.evaluate(() => window.figuresPage?.state);
const inTerminal = () =>
  page.evaluate(() => document.activeElement?.classList.contains('xterm-helper-textarea'));

async function open(link) {
  await page.goto(new URL(`index.html${link}`, site.url).href);
  await poll(async () => ((await state()) !== undefined ? true : undefined), 'the page to load');
}

async function press(keys) {
  for (const key of keys) {
    if (key.length > 1 && !/^[A-Z]/.test(key)) await page.keyboard.type(key);
    else await page.keyboard.press(key);
  }
}

for (const c of cases) {
  test(c.name, async () => {
    const wanted = expected[c.screen];
    if (c.glyphs) {
      const glyph = [...wanted.join('')].some((c) => c.codePointAt(0) > 0x7f);
      assert.ok(glyph, 'the case shows no glyph');
    }
    await open(c.link);
    await poll(async () => ((await inTerminal()) ? true : undefined), 'focus in the terminal');
    if (c.keys.length > 0) {
      // As a user would: the keys once the prompt shows.
      await expectScreen(expected[`${programOf(c.link)}:`]);
      await press(c.keys);
    }
    await expectScreen(wanted, c.seconds);
    if (c.end) {
      assert.equal(await state(), 'running', 'the program waits for a key');
      await press([c.end]);
    }
    if (c.end || c.endsAlone) {
      await poll(
        async () => ((await state()) === 'ended' ? true : undefined),
        'the program to end',
      );
      assert.equal(await page.evaluate(() => window.figuresPage.status), 0);
      // The figure stays.
      assert.deepEqual(await screenOf(page), wanted);
    }
  });
}

const ended = () =>
  poll(async () => ((await state()) === 'ended' ? true : undefined), 'the program to end');
const runs = () => page.evaluate(() => window.figuresPage.runs);
const statusText = () => page.$eval('#status', (e) => e.textContent);

test('Enter after the end runs the program again', async () => {
  await open('?program=tail_ramp&rows=3');
  await expectScreen(expected['tail_ramp:3']);
  await press(['x']);
  await ended();
  assert.match(await statusText(), /To run it again, press Enter/);
  await poll(
    async () => ((await page.evaluate(() => window.figuresPage.settled)) ? true : undefined),
    'the end to settle',
  );
  await press(['Enter']);
  await expectScreen(expected['tail_ramp:']);
  assert.equal(await state(), 'running');
});

test('picking a program from the list runs it and links to it', async () => {
  await open('');
  await page.focus('button[data-program="digit_ramp"]');
  await page.keyboard.press('Enter');
  await expectScreen(expected['digit_ramp:']);
  assert.equal(await page.evaluate(() => location.search), '?program=digit_ramp');
  assert.ok(await inTerminal(), 'focus in the terminal');
  assert.match(await page.$eval('#source', (e) => e.textContent), /int main/);
  const rows = await page.$eval('.xterm-accessibility-tree', (e) => e.getAttribute('aria-label'));
  assert.equal(rows, 'Terminal screen', "the terminal's rows have no name");
});

test('an unknown program is named in the page', async () => {
  await open('?program=no_such_figure');
  assert.equal(await state(), 'unknown');
  assert.match(await page.$eval('#status', (e) => e.textContent), /no_such_figure/);
});

test('a narrow window shows all 80 columns, scaled', async () => {
  await page.setViewport({ width: 360, height: 740 });
  try {
    await open('?program=wrapped_ramp&rows=14');
    await expectScreen(expected['wrapped_ramp:14']);
    const fits = await page.evaluate(() => {
      const box = document.querySelector('.xterm-screen').getBoundingClientRect();
      return (
        box.right <= window.innerWidth && document.documentElement.scrollWidth <= window.innerWidth
      );
    });
    assert.ok(fits, 'the terminal is wider than the window');
  } finally {
    await page.setViewport({ width: 1600, height: 1000 });
  }
});

// The runtime ends the program when runProgram's `signal` aborts (status
// 130, as the interrupt ends it on a terminal).
test('Stop at the prompt ends the program, its screen kept', async () => {
  await open('?program=number_rhombus');
  await expectScreen(expected['number_rhombus:']);
  await page.click('#stop');
  await poll(async () => ((await state()) === 'ended' ? true : undefined), 'the program to end', 5);
  assert.equal(await page.evaluate(() => window.figuresPage.status), 130);
  assert.deepEqual(await screenOf(page), expected['number_rhombus:']);
});

// Where the source is: beside the terminal from about 1280 px, below it on
// a narrower window; the terminal's box as wide as its columns, the file
// shown whole, and the hint the device's own.
const layouts = [
  { width: 1366, height: 768, beside: true, hint: 'keys' },
  { width: 1920, height: 1080, beside: true, hint: 'keys' },
  { width: 390, height: 844, beside: false, hint: 'touch' },
];
for (const l of layouts) {
  test(`the source ${l.beside ? 'beside' : 'below'} the terminal at ${l.width}x${l.height}`, async () => {
    await page.setViewport({ width: l.width, height: l.height });
    try {
      await open('?program=number_rhombus&rows=4');
      await expectScreen(expected['number_rhombus:4']);
      const lines =
        readFileSync(join(siteDir, 'figures/number_rhombus.cpp'), 'utf8').split('\n').length - 1;
      await poll(
        async () =>
          (await page.$$eval('#source .line', (e) => e.length)) === lines ? true : undefined,
        'the source',
      );
      const boxes = await page.evaluate(() => {
        const box = (selector) => document.querySelector(selector).getBoundingClientRect().toJSON();
        const source = document.querySelector('#source');
        return {
          frame: box('#terminal-frame'),
          screen: box('.xterm-screen'),
          source: box('#source'),
          cut:
            source.scrollHeight > source.clientHeight + 1 ||
            source.scrollWidth > source.clientWidth + 1,
          hint: [...document.querySelectorAll('.hint')]
            .filter((e) => e.offsetHeight > 0)
            .map((e) => e.classList[1]),
          pageWidth: document.documentElement.scrollWidth,
        };
      });
      const { frame, screen, source } = boxes;
      assert.ok(
        Math.abs(frame.width - screen.width) <= 1,
        `the terminal's box ${frame.width} px wide, its columns ${screen.width} px`,
      );
      assert.ok(frame.right <= l.width && boxes.pageWidth <= l.width, 'wider than the window');
      if (l.beside) {
        assert.ok(
          source.left >= frame.right && source.top < frame.bottom,
          `the source at ${source.left},${source.top}`,
        );
        assert.ok(source.right <= l.width, 'the source past the window');
      } else {
        assert.ok(source.top >= frame.bottom, `the source at ${source.left},${source.top}`);
      }
      assert.equal(boxes.cut, false, 'the source is cut');
      assert.deepEqual(boxes.hint, [l.hint]);
    } finally {
      await page.setViewport({ width: 1600, height: 1000 });
    }
  });
}

test('the text-size control makes the terminal larger, its 80 columns kept', async () => {
  await page.setViewport({ width: 1366, height: 768 });
  try {
    await open('?program=number_rhombus&rows=4');
    await expectScreen(expected['number_rhombus:4']);
    const width = () => page.$eval('#terminal-frame', (e) => e.getBoundingClientRect().width);
    const normal = await width();
    await page.select('#text-size', '26');
    await poll(async () => ((await width()) > normal * 1.2 ? true : undefined), 'larger text');
    assert.ok(
      await page.evaluate(() => document.documentElement.scrollWidth <= window.innerWidth),
      'wider than the window',
    );
    await expectScreen(expected['number_rhombus:4']);
    assert.equal(await page.evaluate(() => window.figuresTerminal.cols), 80);
  } finally {
    await page.setViewport({ width: 1600, height: 1000 });
  }
});

// The programs whose loops were once in a shared header: the page shows
// the one file, so they must be in it.
const loopPrograms = [
  'number_rhombus',
  'number_hourglass',
  'number_funnel',
  'number_pyramid',
  'hollow_rhombus',
  'star_rhombus',
  'letter_arch',
  'letter_arch1',
];
test('the shown source holds the loops', async (t) => {
  await open('');
  for (const name of loopPrograms) {
    await t.test(name, async () => {
      await page.click(`button[data-program="${name}"]`);
      const text = await poll(async () => {
        const shown = await page.$eval('#source', (e) => e.textContent);
        return (await page.$eval('#source-name', (e) => e.textContent)) === `figures/${name}.cpp` &&
          shown
          ? shown
          : undefined;
      }, 'the source');
      assert.match(text, /\bfor \(/);
      assert.equal(
        await page.$eval('#source [data-line="1"]', (e) => e.textContent),
        readFileSync(join(siteDir, `figures/${name}.cpp`), 'utf8').split('\n')[0],
      );
    });
  }
});

test('keys typed on after the end leave the figure on the screen', async () => {
  await open('?program=number_rhombus');
  await expectScreen(expected['number_rhombus:']);
  await press(['4', 'Enter']);
  await expectScreen(expected['number_rhombus:4']);
  assert.match(await statusText(), /press a key/);
  const before = await runs();
  // The key that ends the wait, then Enter twice, as fast as they come.
  await press(['x', 'Enter', 'Enter']);
  await ended();
  // And Enter once more, at once after the end.
  await press(['Enter']);
  assert.equal(await runs(), before);
  assert.equal(await state(), 'ended');
  assert.deepEqual(await screenOf(page), expected['number_rhombus:4']);
});

test('the address bar links to the figure with the row count the program read', async () => {
  await open('?program=number_funnel');
  await expectScreen(expected['number_funnel:']);
  await press(['+07', 'Enter']);
  const [prompt, ...figure] = expected['number_funnel:7'];
  await expectScreen([prompt.replace(/7$/, '+07'), ...figure]);
  assert.equal(await page.evaluate(() => location.search), '?program=number_funnel&rows=7');
  // The link draws it again.
  await open('?program=number_funnel&rows=7');
  await expectScreen(expected['number_funnel:7']);
});

test('a rejected row count stays explained while the program asks', async () => {
  await open('?program=number_rhombus&rows=abc');
  await expectScreen(expected['number_rhombus:']);
  assert.match(await statusText(), /“abc” is not a row count/);
  assert.equal(await page.evaluate(() => location.search), '?program=number_rhombus&rows=abc');
  await press(['3', 'Enter']);
  await expectScreen(expected['number_rhombus:3']);
  assert.match(await statusText(), /“abc” is not a row count/);
  assert.equal(await page.evaluate(() => location.search), '?program=number_rhombus&rows=3');
});

test('what scrolled off the top can be scrolled back to', async () => {
  await open('?program=figures');
  await ended();
  const shown = await screenOf(page);
  assert.ok(
    !shown.some((line) => line.includes('number_rhombus')),
    'the first line did not scroll off',
  );
  const box = await page.$eval('#terminal-frame', (e) => e.getBoundingClientRect().toJSON());
  await page.mouse.move(box.x + box.width / 2, box.y + box.height / 2);
  await poll(async () => {
    await page.mouse.wheel({ deltaY: -100 });
    return (await screenOf(page)).some((line) => line.startsWith('number_rhombus'))
      ? true
      : undefined;
  }, 'number_rhombus scrolled back');
});

test('a module that failed to load is fetched again at the next run', async () => {
  // The server refuses the module once, as a server that is busy may.
  Object.assign(failing, { refuse: true, fetches: 0 });
  await open(`?program=${failingProgram}`);
  await poll(async () => ((await state()) === 'failed' ? true : undefined), 'the fetch to fail');
  assert.match(
    await statusText(),
    /tail_stack could not run: bin\/tail_stack\.wasm could not be fetched \(HTTP 503\)/,
  );
  await page.click('#again');
  await expectScreen(expected['tail_stack:']);
  assert.equal(failing.fetches, 2);
});

test('keys typed while the program starts reach its read in order', async () => {
  await page.goto(new URL(`index.html?program=${lateProgram}`, site.url).href);
  await poll(async () => ((await inTerminal()) ? true : undefined), 'focus in the terminal');
  // One message each, typed across the time its module takes to come:
  // those before are given to the program as it starts, the rest while it
  // runs.
  const delay = lateMs / 4;
  await page.keyboard.type('98', { delay });
  await page.keyboard.press('Backspace', { delay });
  await page.keyboard.press('Backspace', { delay });
  await page.keyboard.type('+07', { delay });
  await page.keyboard.press('Enter');
  const [prompt, ...figure] = expected[`${lateProgram}:7`];
  await expectScreen([prompt.replace(/7$/, '+07'), ...figure]);
  assert.equal(await page.evaluate(() => location.search), `?program=${lateProgram}&rows=7`);
});

test('Stop ends a program looping without a wait within 200 ms, the page answering meanwhile', async () => {
  await open(`?program=${loopingProgram}`);
  await poll(
    async () => ((await screenOf(page))[0] === 'Looping' ? true : undefined),
    'the program to write',
  );
  // The page answers while the program loops: frames are drawn, and a
  // control takes a change.
  await page.evaluate(
    () =>
      new Promise((done) => {
        let frames = 0;
        const frame = () => (++frames === 10 ? done() : requestAnimationFrame(frame));
        requestAnimationFrame(frame);
      }),
  );
  await page.select('#text-size', '20');
  assert.equal(await page.evaluate(() => window.figuresTerminal.options.fontSize), 20);
  await page.select('#text-size', '15');
  assert.equal(await state(), 'running');
  const stopped = await page.evaluate(async () => {
    const began = performance.now();
    document.getElementById('stop').click();
    while (window.figuresPage.state === 'running' && performance.now() - began < 5000) {
      await new Promise((done) => setTimeout(done, 5));
    }
    return {
      ms: performance.now() - began,
      state: window.figuresPage.state,
      status: window.figuresPage.status,
    };
  });
  assert.deepEqual({ ...stopped, ms: undefined }, { ms: undefined, state: 'ended', status: 130 });
  assert.ok(stopped.ms < 200, `ended after ${stopped.ms.toFixed(0)} ms`);
  assert.equal((await screenOf(page))[0], 'Looping');
  // The next run has a worker of its own.
  await page.evaluate(() => {
    window.figuresPage.run('number_rhombus').catch(() => {});
  });
  await expectScreen(expected['number_rhombus:']);
});

// The boxes of the rows of a screen (the page's first screen, or the
// widget's), and that of the first `length` characters on its first row.
function boxesOf(rows, length) {
  return page.$$eval(
    rows,
    (elements, length) => {
      const box = (rect) => [rect.x, rect.y, rect.width, rect.height];
      const text = document.createTreeWalker(elements[0], NodeFilter.SHOW_TEXT).nextNode();
      const range = document.createRange();
      range.setStart(text, 0);
      range.setEnd(text, length);
      return {
        rows: elements.map((row) => box(row.getBoundingClientRect())),
        text: box(range.getBoundingClientRect()),
      };
    },
    length,
  );
}

test('the first screen shows the prompt before the widget, takes the keys, and hands both over in place', async () => {
  const prompt = 'Rows :- ';
  widget.release = [];
  try {
    await page.goto(new URL('index.html?program=number_rhombus', site.url).href);
    const first = '#first-screen > div';
    await poll(
      () => page.$eval(first, (row) => (row.textContent.startsWith('Rows :-') ? true : undefined)),
      'the prompt on the first screen',
    );
    assert.equal(
      await page.evaluate(() => window.figuresTerminal),
      undefined,
      'the widget is here',
    );
    assert.equal(await page.evaluate(() => document.activeElement?.id), 'first-screen');
    // As a screen reader has it: the widget's name, the rows' text.
    const shown = await page.$eval('#first-screen', (e) => ({
      role: e.getAttribute('role'),
      name: e.getAttribute('aria-label'),
      hidden: e.closest('[aria-hidden="true"]') !== null,
      rows: [...e.children].map((row) => `${row.getAttribute('role')}:${row.textContent}`),
    }));
    assert.deepEqual(shown, {
      role: 'list',
      name: 'Terminal screen',
      hidden: false,
      rows: [`listitem:${prompt} `, ...Array(24).fill('listitem:')],
    });
    if (engine === 'chromium') {
      const tree = await page.accessibility.snapshot({ root: await page.$('#first-screen') });
      assert.equal(tree.role, 'list');
      assert.equal(tree.name, 'Terminal screen');
      assert.match(JSON.stringify(tree.children?.[0]), /Rows :-/);
    }
    const before = await boxesOf(first, prompt.length);
    // Typed before the widget is here: an edit the first screen cannot
    // draw (the echo of Backspace), then the answer.
    await page.keyboard.type('4');
    await poll(
      () => page.$eval(first, (row) => (row.textContent === 'Rows :- 4 ' ? true : undefined)),
      'the key echoed on the first screen',
    );
    await page.keyboard.press('Backspace');
    await page.keyboard.type('3');
    await page.keyboard.press('Enter');
    assert.equal(
      await page.evaluate(() => window.figuresTerminal),
      undefined,
      'the widget is here',
    );
    const release = widget.release;
    widget.release = null;
    for (const done of release) done();
    await poll(async () => ((await state()) !== undefined ? true : undefined), 'the page to load');
    await expectScreen(expected['number_rhombus:3']);
    await poll(
      async () => ((await page.$('#first-screen')) === null ? true : undefined),
      'the first screen to go',
    );
    assert.ok(await inTerminal(), 'focus in the terminal');
    assert.equal(await page.evaluate(() => location.search), '?program=number_rhombus&rows=3');
    // The widget's rows where the first screen's were, the prompt's text too.
    const after = await boxesOf('.xterm-rows > div', prompt.length);
    const near = (a, b) => a.length === b.length && a.every((v, i) => Math.abs(v - b[i]) < 0.5);
    assert.equal(after.rows.length, before.rows.length);
    for (let y = 0; y < before.rows.length; y++) {
      assert.ok(
        near(after.rows[y], before.rows[y]),
        `row ${y}: ${after.rows[y]}, ${before.rows[y]} before`,
      );
    }
    assert.ok(near(after.text, before.text), `the prompt at ${after.text}, ${before.text} before`);
  } finally {
    for (const done of widget.release ?? []) done();
    widget.release = null;
  }
});

test('keys typed on the first screen before the program has started reach its read in order', async () => {
  widget.release = [];
  try {
    // The module comes late, the widget later still: the first keys are
    // typed before the program starts, the rest once its prompt shows.
    await page.goto(new URL(`index.html?program=${lateProgram}`, site.url).href);
    await poll(
      async () =>
        (await page.evaluate(() => document.activeElement?.id)) === 'first-screen'
          ? true
          : undefined,
      'focus on the first screen',
    );
    await page.keyboard.type('+0');
    const [prompt, ...figure] = expected[`${lateProgram}:7`];
    const typed = prompt.replace(/7$/, '+07');
    await poll(
      () =>
        page.$eval(
          '#first-screen > div',
          (row, shown) => (row.textContent === `${shown} ` ? true : undefined),
          typed.slice(0, -1),
        ),
      'the keys typed ahead echoed at the prompt',
    );
    await page.keyboard.type('7');
    await page.keyboard.press('Enter');
    const release = widget.release;
    widget.release = null;
    for (const done of release) done();
    await poll(async () => ((await state()) !== undefined ? true : undefined), 'the page to load');
    await expectScreen([typed, ...figure]);
  } finally {
    for (const done of widget.release ?? []) done();
    widget.release = null;
  }
});

// The site in a real browser: each program runs in the page's terminal and
// shows the screens the native console shows, as the terminal tests expect
// them (expected_screens, built by the test build, gives them).
//
//   node tests/web/site_test.mjs SITE_DIR EXPECTED_SCREENS_PROGRAM
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { after, before, test } from 'node:test';
import { poll, screenOf, serve, startBrowser } from './browser.mjs';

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
]);
const expected = JSON.parse(execFileSync(expectedProgram, [...screens], { encoding: 'utf8' }));

let site;
let browser;
let page;

before(async () => {
  site = await serve(siteDir);
  browser = await startBrowser();
  page = await browser.browser.newPage();
  await page.setViewport({ width: 1600, height: 1000 });
  page.on('pageerror', (error) => console.error(`page error: ${error.message}`));
});

after(async () => {
  await browser?.stop();
  site?.server.close();
});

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
    await poll(async () => {
      shown = await screenOf(page);
      return difference(shown, wanted) === '' ? true : undefined;
    }, 'the screen', seconds);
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
    if (c.glyphs) assert.match(wanted.join(''), /[^\x00-\x7f]/, 'the case shows no glyph');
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
      await poll(async () => ((await state()) === 'ended' ? true : undefined), 'the program to end');
      assert.equal(await page.evaluate(() => window.figuresPage.status), 0);
      // The figure stays.
      assert.deepEqual(await screenOf(page), wanted);
    }
  });
}

test('Enter after the end runs the program again', async () => {
  await open('?program=tail_ramp&rows=3');
  await expectScreen(expected['tail_ramp:3']);
  await press(['x']);
  await poll(async () => ((await state()) === 'ended' ? true : undefined), 'the program to end');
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
      return box.right <= window.innerWidth && document.documentElement.scrollWidth <= window.innerWidth;
    });
    assert.ok(fits, 'the terminal is wider than the window');
  } finally {
    await page.setViewport({ width: 1600, height: 1000 });
  }
});

// The runtime ends the program when runProgram's `signal` aborts (status
// 130, as the interrupt ends it on a terminal).
test(
  'Stop at the prompt ends the program, its screen kept',
  async () => {
    await open('?program=number_rhombus');
    await expectScreen(expected['number_rhombus:']);
    await page.click('#stop');
    await poll(async () => ((await state()) === 'ended' ? true : undefined), 'the program to end', 5);
    assert.equal(await page.evaluate(() => window.figuresPage.status), 130);
    assert.deepEqual(await screenOf(page), expected['number_rhombus:']);
  },
);


// The step panel in a real browser, as a learner meets it with the
// keyboard, the mouse and a screen reader: what a call wrote with its
// blanks, the focus kept on a control, the arrow keys at the last call,
// links the page cannot take said, a stopped run's last call, the statuses
// in words, the marks on a scrolled-back screen, pointing at cells and
// lines, and what the live regions say.
//
//   node tests/web/panel_test.mjs SITE_DIR
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import { join } from 'node:path';
import { after, before } from 'node:test';
import { engine, openSite, poll, test } from './browser.mjs';

const [siteDir] = process.argv.slice(2);
if (!siteDir) {
  console.error('usage: node panel_test.mjs SITE_DIR');
  process.exit(2);
}

// The line of a figure's source (the site's copy) that holds `text`, the
// only one that does.
function lineOf(program, text) {
  const lines = readFileSync(join(siteDir, 'figures', `${program}.cpp`), 'utf8').split('\n');
  const found = lines.flatMap((line, i) => (line.includes(text) ? [i + 1] : []));
  assert.equal(found.length, 1, `${program}.cpp: ${text} on lines ${found}`);
  return found[0];
}

let opened;
let site;
let page;

before(async () => {
  opened = await openSite(siteDir);
  ({ site, page } = opened);
});

after(() => opened?.close());

const stepperDoes = (check, what, ...args) =>
  poll(
    () =>
      page.evaluate(
        (source, args) => {
          const stepper = window.figuresPage?.steps?.stepper;
          return stepper && new Function('stepper', 'args', source)(stepper, args)
            ? true
            : undefined;
        },
        `return ${check}`,
        args,
      ),
    what,
  );

// Opens the link and waits until the stepper shows call `step`.
async function open(link, step) {
  await page.goto(`${site.url}${link}`);
  await stepperDoes('stepper.shown === args[0]', `call ${step} shown for ${link}`, step);
}

const shown = () => page.evaluate(() => window.figuresPage.steps.stepper.shown);
const text = (selector) => page.$eval(selector, (node) => node.textContent);
const status = () => text('#status');
const state = () => page.evaluate(() => window.figuresPage.state);
const focused = () =>
  page.evaluate(() => document.activeElement?.id || document.activeElement?.tagName);

const showCall = (k) =>
  page.evaluate(async (call) => {
    await window.figuresPage.steps.stepper.show(call);
    return window.figuresPage.steps.stepper.shown;
  }, k);

// The first call whose bytes are `bytes`, after going to the end.
const callWriting = (bytes) =>
  page.evaluate(async (wanted) => {
    const stepper = window.figuresPage.steps.stepper;
    await stepper.toEnd();
    const decoder = new TextDecoder();
    for (let k = 1; k <= stepper.total; k++) {
      if (decoder.decode(stepper.callOf(k).wrote) === wanted) return k;
    }
    return null;
  }, bytes);

// The text of the accessibility tree under a node (chromium's), its names
// joined; firefox's tree is not open to puppeteer, and the element's text
// stands for it there.
async function accessibleText(selector) {
  const node = await page.$(selector);
  if (engine !== 'chromium') return node.evaluate((n) => n.innerText);
  const tree = await page.accessibility.snapshot({ root: node, interestingOnly: false });
  const names = [];
  const walk = (each) => {
    if (!each.children?.length && each.name) names.push(each.name);
    for (const child of each.children ?? []) walk(child);
  };
  walk(tree);
  return names.join('');
}

// Goes to the last call and ends the program's key wait with a key.
async function endProgram() {
  await page.evaluate(() => window.figuresPage.steps.stepper.toEnd());
  await page.focus('.xterm-helper-textarea');
  await page.keyboard.press('x');
  await poll(async () => ((await state()) === 'ended' ? true : undefined), 'the end');
}

// Figures whose calls write a number after blanks, the field's width what
// the format teaches (call null: the first that writes them).
const blanks = [
  {
    program: 'number_pyramid',
    rows: 3,
    call: 7,
    format: '%3d',
    bytes: '  2',
    words: '2 spaces then 2',
  },
  {
    program: 'countdown_rows',
    rows: 3,
    call: null,
    format: '%5d',
    bytes: '    3',
    words: '4 spaces then 3',
  },
];

for (const { program, rows, call, format, bytes, words } of blanks) {
  test(`${program}: what a call wrote keeps its blanks, on the page and to a screen reader`, async () => {
    await open(`?program=${program}&rows=${rows}&step=1`, 1);
    const k = call ?? (await callWriting(bytes));
    assert.ok(k !== null, `no call of ${program} ${rows} writes ${JSON.stringify(bytes)}`);
    await showCall(k);
    const wrote = await page.evaluate(
      (k) => new TextDecoder().decode(window.figuresPage.steps.stepper.callOf(k).wrote),
      k,
    );
    assert.equal(wrote, bytes, `call ${k}`);
    const line = lineOf(program, `out.printf("${format}"`);
    const expected = `Line ${line} wrote "${bytes}" (${words}).`;
    // As laid out (innerText collapses blanks where the style does).
    assert.equal(await page.$eval('#step-wrote', (n) => n.innerText), expected);
    assert.equal(await accessibleText('#step-wrote'), expected);
    // Said with its blanks in words.
    const said = await text('#step-announce');
    assert.ok(said.startsWith(`call ${k}`), said);
    assert.ok(said.includes(`: line ${line} wrote "${bytes}" (${words}); `), said);
    await endProgram();
  });
}

// Presses Enter on the focused control, waits for call `k`, and says where
// the focus is then.
async function enterTo(k) {
  await page.keyboard.press('Enter');
  await poll(async () => ((await shown()) === k ? true : undefined), `call ${k}`);
  // The focus is handed on as the call is shown.
  return focused();
}

test('keyboard only, to both ends: the focus stays on a control, never on the page', async () => {
  await open('?program=growing_stack&rows=3&step=1', 1);
  const total = await page.evaluate(async () => {
    const stepper = window.figuresPage.steps.stepper;
    await stepper.toEnd();
    await stepper.show(1);
    return stepper.total;
  });
  assert.equal(total, 9);
  await page.focus('#step-next');
  for (let k = 2; k < total; k++) assert.equal(await enterTo(k), 'step-next', `call ${k}`);
  // Step disables itself at the last call: Back takes the focus.
  assert.equal(await enterTo(total), 'step-back');
  for (let k = total - 1; k > 1; k--) assert.equal(await enterTo(k), 'step-back', `call ${k}`);
  // Back disables itself at the first: Step takes it.
  assert.equal(await enterTo(1), 'step-next');
  // To the end and Play, each at the last call.
  await page.focus('#step-end');
  assert.equal(await enterTo(total), 'step-back');
  await showCall(1);
  await page.select('#step-speed', '100');
  await page.focus('#step-play');
  assert.equal(await enterTo(total), 'step-back');
  await poll(async () => ((await text('#step-play')) === 'Play' ? true : undefined), 'Play over');
  assert.equal(await focused(), 'step-back');
  await endProgram();
});

// How the key wait at the last call is ended, the arrow keys stepping on.
const enders = [
  [
    'a key other than the arrows',
    async () => {
      await page.focus('.xterm-helper-textarea');
      await page.keyboard.press('x');
    },
  ],
  ['the button that says so', () => page.click('#step-key')],
];

for (const [how, end] of enders) {
  test(`→ at the last call keeps stepping, ← steps back; ${how} ends the program`, async () => {
    await open('?program=growing_stack&rows=3&step=9', 9);
    assert.equal(await text('#step-position'), 'call 9 of 9');
    await page.focus('.xterm-helper-textarea');
    await page.keyboard.press('ArrowRight');
    await page.keyboard.press('ArrowLeft');
    await page.keyboard.press('ArrowLeft');
    await poll(async () => ((await shown()) === 7 ? true : undefined), 'back two from the end');
    assert.equal(await state(), 'running');
    // The button is there only while the key wait is due.
    assert.equal(await page.$eval('#step-key', (n) => n.hidden), true);
    await page.keyboard.press('ArrowRight');
    await page.keyboard.press('ArrowRight');
    await page.keyboard.press('ArrowRight');
    await poll(async () => ((await shown()) === 9 ? true : undefined), 'on to the end');
    assert.equal(await state(), 'running');
    assert.equal(await text('#step-key'), 'Press a key: end the program');
    assert.equal(await page.$eval('#step-key', (n) => n.hidden), false);
    await end();
    await poll(async () => ((await state()) === 'ended' ? true : undefined), 'the end');
    assert.match(await status(), /^growing_stack ended \(status 0\)\. /);
  });
}

// Links the page cannot take as they are, and what it says it took
// instead: in the status, or (rows the loops run no time for) at the top
// of the panel; `stepped` the call then shown (null: none).
const badLinks = [
  {
    link: '?program=number_rhombus&rows=3&step=0',
    says: /^The link's step “0” is not a call number \(they count from 1\); stepping from call 1\. /,
    stepped: 1,
  },
  {
    link: '?program=number_rhombus&rows=3&step=abc',
    says: /^The link's step “abc” is not a call number; stepping from call 1\. /,
    stepped: 1,
  },
  {
    link: '?program=number_rhombus&rows=abc',
    says: /^The link's rows “abc” is not a row count, so number_rhombus asks for one\. /,
    stepped: null,
  },
  {
    link: '?program=number_rhombus&rows=0&step=1',
    panel: 'With 0 rows the loops run no time: the figure has no calls.',
    stepped: null,
  },
  {
    link: '?program=number_rhombus&rows=-3&step=1',
    panel: 'With -3 rows the loops run no time: the figure has no calls.',
    stepped: null,
  },
  {
    link: '?program=nosuch',
    says: /^The link's program “nosuch” is not one of these programs: pick one from the list\.$/,
    stepped: null,
  },
];

for (const { link, says, panel, stepped } of badLinks) {
  test(`the link ${link} is explained`, async () => {
    await page.goto(`${site.url}${link}`);
    if (says) await poll(async () => (says.test(await status()) ? true : undefined), `${says}`);
    if (stepped !== null) {
      await stepperDoes('stepper.shown === args[0]', `call ${stepped}`, stepped);
      assert.equal(await page.$eval('#step-mode', (n) => n.checked), true);
      await endProgram();
    }
    if (panel) {
      // Said once the program is at its key wait; nothing waits for a call
      // that will not come, and the button ends the wait.
      await poll(
        async () => ((await text('#step-position')) === panel ? true : undefined),
        `the panel says: ${panel}`,
      );
      assert.equal(await page.$eval('#step-key', (n) => n.hidden), false);
      await page.click('#step-key');
      await poll(async () => ((await state()) === 'ended' ? true : undefined), 'the end');
      assert.equal(await text('#step-position'), panel);
    }
  });
}

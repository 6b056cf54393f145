// The step panel in a real browser, as a learner meets it with the
// keyboard, the mouse and a screen reader: what a call wrote with its
// blanks, the focus kept on a control, the arrow keys at the last call,
// links the page cannot take said, a stopped run's last call, the statuses
// in words, the marks on a scrolled-back screen, pointing at cells and
// lines, and what the live regions say.
//
//   node tests/web/panel_test.mjs SITE_DIR
import assert from 'node:assert/strict';
import { after, before } from 'node:test';
import { engine, openSite, poll, test, sourceLineOf } from './browser.mjs';

const [siteDir] = process.argv.slice(2);
if (!siteDir) {
  console.error('usage: node panel_test.mjs SITE_DIR');
  process.exit(2);
}

// The line of a figure's source (the site's copy) that holds `text`, the
// only one that does.
const lineOf = (program, text, nth) => sourceLineOf(siteDir, program, text, nth);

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
    // Its calls are still there to step through.
    await page.focus('.xterm-helper-textarea');
    await page.keyboard.press('ArrowLeft');
    await poll(async () => ((await shown()) === 8 ? true : undefined), 'back after the end');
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
    link: '?program=number_rhombus&rows=3&step=999',
    note: "The link's step “999” is past the last call: showing the last, call 23.",
    stepped: 23,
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

for (const { link, says, note, panel, stepped } of badLinks) {
  test(`the link ${link} is explained`, async () => {
    await page.goto(`${site.url}${link}`);
    if (says) await poll(async () => (says.test(await status()) ? true : undefined), `${says}`);
    if (stepped !== null) {
      await stepperDoes('stepper.shown === args[0]', `call ${stepped}`, stepped);
      assert.equal(await page.$eval('#step-mode', (n) => n.checked), true);
      if (note) assert.equal(await text('#step-note'), note);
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

test('a link to the last call is never taken for a run with no calls', async () => {
  // Every text the position shows, from the page's start.
  const { identifier } = await page.evaluateOnNewDocument(() => {
    window.positions = [];
    new MutationObserver(() => {
      const text = document.getElementById('step-position')?.textContent;
      if (text && text !== window.positions.at(-1)) window.positions.push(text);
    }).observe(document, { childList: true, characterData: true, subtree: true });
  });
  try {
    await open('?program=number_rhombus&rows=3&step=23', 23);
    const positions = await page.evaluate(() => window.positions);
    assert.deepEqual(positions.slice(-1), ['call 23 of 23']);
    assert.ok(!positions.some((text) => /no time/.test(text)), positions.join(' | '));
    assert.equal(await page.$eval('#step-hint', (n) => n.hidden), false);
  } finally {
    await page.removeScriptToEvaluateOnNewDocument(identifier);
  }
  await endProgram();
});

// Each call's line and bytes of a whole stepped run of the link's figure.
async function wholeRun(link) {
  await open(link, 1);
  return page.evaluate(async () => {
    const stepper = window.figuresPage.steps.stepper;
    await stepper.toEnd();
    const calls = [];
    for (let k = 1; k <= stepper.total; k++) {
      const call = stepper.callOf(k);
      calls.push({ line: call.line, wrote: Array.from(call.wrote) });
    }
    return calls;
  });
}

test('a run stopped at a call never shows a call it did not make', async () => {
  const link = '?program=number_rhombus&rows=3&step=1';
  const whole = await wholeRun(link);
  await endProgram();
  await open('?program=number_rhombus&rows=3&step=7', 7);
  await page.click('#stop');
  await poll(async () => ((await state()) === 'ended' ? true : undefined), 'stopped');
  assert.match(await status(), /^number_rhombus ended by Stop \(status 130\)\. /);
  // Stepping on goes no further than the calls made, each as the whole run made it.
  const calls = await page.evaluate(async () => {
    const stepper = window.figuresPage.steps.stepper;
    for (let i = 0; i < 5; i++) await stepper.step();
    const made = [];
    for (let k = 1; k <= stepper.total; k++) {
      const call = stepper.callOf(k);
      made.push({ line: call.line, wrote: Array.from(call.wrote) });
    }
    return { shown: stepper.shown, total: stepper.total, made };
  });
  assert.ok(calls.total >= 7 && calls.total < whole.length, `${calls.total} calls`);
  assert.equal(calls.shown, calls.total);
  assert.deepEqual(calls.made, whole.slice(0, calls.total));
  assert.equal(await text('#step-position'), `call ${calls.total} of ${calls.total}`);
});

// How a run ends, and the status that says so.
const endings = [
  [
    'Stop',
    async () => {
      await open('?program=number_rhombus&rows=3&step=4', 4);
      await page.click('#stop');
    },
    /^number_rhombus ended by Stop \(status 130\)\. To run it again/,
  ],
  [
    'Ctrl-C while stepping',
    async () => {
      await open('?program=number_rhombus&rows=3&step=4', 4);
      await page.focus('.xterm-helper-textarea');
      await page.keyboard.down('Control');
      await page.keyboard.press('c');
      await page.keyboard.up('Control');
    },
    /^number_rhombus ended by Ctrl-C \(status 130\)\. To run it again/,
  ],
  [
    'the key wait',
    async () => {
      await open('?program=number_rhombus&rows=3&step=4', 4);
      await endProgram();
    },
    /^number_rhombus ended \(status 0\)\. To run it again/,
  ],
];

for (const [how, end, says] of endings) {
  test(`a run ended by ${how} says so in words`, async () => {
    await end();
    await poll(async () => ((await state()) === 'ended' ? true : undefined), 'the end');
    assert.match(await status(), says);
  });
}

// The screen's box and one cell's size, for the mouse.
const screenBox = () =>
  page.$eval('.xterm-screen', (n) => {
    const r = n.getBoundingClientRect();
    return { x: r.left, y: r.top, w: r.width / 80, h: r.height / 25 };
  });

const pointAt = async (column, row) => {
  const box = await screenBox();
  await page.mouse.move(box.x + (column + 0.5) * box.w, box.y + (row + 0.5) * box.h);
  return text('#step-pointed');
};

// The text the view shows under each mark of `kind`.
const underMarks = (kind) =>
  page.evaluate((kind) => {
    const buffer = window.figuresTerminal.buffer.active;
    return [...document.querySelectorAll(`.step-mark.${kind}`)].map((mark) => {
      const y = Math.round((parseFloat(mark.style.top) * 25) / 100);
      const from = Math.round((parseFloat(mark.style.left) * 80) / 100);
      const width = Math.round((parseFloat(mark.style.width) * 80) / 100);
      return buffer.getLine(buffer.viewportY + y).translateToString(false, from, from + width);
    });
  }, kind);

// The rows the view shows, as text.
const screenText = () =>
  page.evaluate(() => {
    const buffer = window.figuresTerminal.buffer.active;
    const lines = [];
    for (let y = 0; y < 25; y++) {
      lines.push(buffer.getLine(buffer.viewportY + y).translateToString(true));
    }
    return lines.join('\n');
  });

const scrolledBack = () =>
  page.evaluate(() => {
    const buffer = window.figuresTerminal.buffer.active;
    return buffer.baseY - buffer.viewportY;
  });

test('scrolled back while stepping: the marks move with the rows, a cell no call wrote says so', async () => {
  // Taller than the screen: its rows of numbers between blank rows.
  await open('?program=countdown_rows&rows=15&step=1', 1);
  const wrote = await page.evaluate(async () => {
    const stepper = window.figuresPage.steps.stepper;
    await stepper.toEnd();
    await stepper.show(stepper.total - 2);
    return new TextDecoder().decode(stepper.callOf(stepper.shown).wrote);
  });
  assert.match(wrote, /^ *\d+$/);
  // Three rows back, as the wheel scrolls.
  await page.evaluate(() => window.figuresTerminal.scrollLines(-3));
  assert.equal(await scrolledBack(), 3);
  // The call's mark, where it is still in view, lies over what it wrote.
  for (const under of await underMarks('step-call')) assert.equal(under, wrote);
  // The cells of the numbers' line: each mark over numbers five columns wide.
  const numbers = lineOf('countdown_rows', 'out.printf("%5d"');
  await page.hover(`#source .line[data-line="${numbers}"]`);
  const runs = await underMarks('step-line');
  assert.ok(runs.length >= 10, `${runs.length} rows marked`);
  for (const run of runs) assert.match(run, /^( {0,4}\d{1,5})+$/, `${runs.join('|')}`);
  assert.ok(
    runs.every((run) => run.length % 5 === 0),
    runs.join('|'),
  );
  // A cell on a blank row of the view (on the screen's rows), where the
  // screen's row of the same number holds cells a call wrote: nothing was
  // written there.
  const cell = await page.evaluate(() => {
    const buffer = window.figuresTerminal.buffer.active;
    const stepper = window.figuresPage.steps.stepper;
    for (let y = buffer.baseY - buffer.viewportY; y < 25; y++) {
      if (buffer.getLine(buffer.viewportY + y).translateToString(true) !== '') continue;
      for (let x = 0; x < 80; x++) if (stepper.ownerOf(x, y) > 0) return [x, y];
    }
    return null;
  });
  assert.ok(cell !== null, 'a blank row over written cells');
  assert.equal(
    await pointAt(...cell),
    `Row ${cell[1] + 1}, column ${cell[0] + 1}: a blank; no call of the loops wrote there.`,
  );
  // The view's first row is above the screen: no call is named for it.
  assert.match(await pointAt(0, 0), /^Row 1, column 1: .*, scrolled off the screen, /);
  // A step shows the screen's foot again, the marks on its rows.
  await page.mouse.move(0, 0);
  const k = await shown();
  await page.click('#step-next');
  await poll(async () => ((await shown()) === k + 1 ? true : undefined), 'a step');
  assert.equal(await scrolledBack(), 0);
  assert.equal((await underMarks('step-call')).length, 1);
  await endProgram();
});

const counters = () =>
  page.evaluate(() => ({
    heading: document.querySelector('#counters h4').textContent,
    values: document.querySelector('#counters dl').innerText.replace(/\s+/g, ' ').trim(),
  }));

test('pointing with the mouse: the cell named, its call in the Counters while pointed, nothing said of a cell no call wrote', async () => {
  const cells = lineOf('number_rhombus', 'out.printf("%3d"');
  await open('?program=number_rhombus&rows=3&step=23', 23);
  const own = await counters();
  assert.equal(own.heading, 'Counters at call 23');
  // The panel says that pointing does something.
  assert.match(
    await page.$eval('#step-hint', (n) => (n.checkVisibility() ? n.textContent : '')),
    /^Point at a cell of the screen to see the call that wrote it/,
  );
  // Row 2, column 40: the 1 of the figure's first row, call 2's.
  assert.equal(
    await pointAt(39, 1),
    `Row 2, column 40: '1', written by call 2 at line ${cells}; n = 3, i = 1, m = 1, j = 1, k = 1.`,
  );
  assert.deepEqual(await counters(), {
    heading: 'Counters at call 2 (pointed)',
    // Call 2's own: the counters it changed marked as such.
    values: 'n 3 i 1 m 1 j 1 (changed) k 1 (changed)',
  });
  // Beside the pointer, inside the window.
  const tip = await page.$eval('.step-tip', (n) => ({
    hidden: n.hidden,
    text: n.textContent,
    box: n.getBoundingClientRect().toJSON(),
    height: window.innerHeight,
  }));
  const box = await screenBox();
  assert.equal(tip.hidden, false);
  assert.equal(tip.text, await text('#step-pointed'));
  assert.ok(tip.box.top >= 0 && tip.box.bottom <= tip.height, 'the tip in the window');
  assert.ok(Math.abs(tip.box.top - (box.y + 2 * box.h)) < 2 * box.h, 'the tip by the cell');
  // A blank cell below the figure: no call is named.
  assert.equal(
    await pointAt(69, 9),
    'Row 10, column 70: a blank; no call of the loops wrote there.',
  );
  assert.deepEqual(await counters(), own);
  // Off the screen: the call shown's counters again, the explanation gone.
  await page.mouse.move(0, 0);
  assert.deepEqual(await counters(), own);
  assert.equal(await text('#step-pointed'), '');
  assert.equal(await page.$eval('.step-tip', (n) => n.hidden), true);
  await endProgram();
});

test('pointing with the keyboard: from the call shown, Home, End, Page Down; source lines take the focus', async () => {
  const cells = lineOf('number_rhombus', 'out.printf("%3d"');
  const indent = lineOf('number_rhombus', 'out.printf("%*s"');
  // Call 7 wrote "  2" on row 3, columns 41 to 43, after call 4's indent and two calls more.
  await open('?program=number_rhombus&rows=3&step=7', 7);
  await page.focus('#step-cells');
  const said = async (key) => {
    if (key) await page.keyboard.press(key);
    return text('#step-pointed');
  };
  const written = (x, char, k, line) =>
    `Row 3, column ${x}: ${char}, written by call ${k} at line ${line}; `;
  assert.ok((await said()).startsWith(written(41, 'a blank', 7, cells)), await said());
  assert.ok((await said('ArrowRight')).startsWith(written(42, 'a blank', 7, cells)));
  assert.ok((await said('ArrowRight')).startsWith(written(43, "'2'", 7, cells)));
  assert.ok((await said('Home')).startsWith(written(1, 'a blank', 4, indent)));
  assert.ok((await said('End')).startsWith(written(43, "'2'", 7, cells)));
  assert.equal(
    await said('PageDown'),
    'Row 25, column 43: a blank; no call of the loops wrote there.',
  );
  assert.match(await said('PageUp'), /^Row 1, column 43: .*; no call of the loops wrote there\.$/);
  // Tab to the source, then the arrow keys: the call's line first, its cells marked.
  await page.focus('#source');
  await page.keyboard.press('ArrowDown');
  const line = () =>
    page.evaluate(() => ({
      focused: document.activeElement.dataset?.line,
      marks: document.querySelectorAll('.step-mark.step-line').length,
    }));
  assert.deepEqual(await line(), { focused: `${cells}`, marks: 2 });
  await page.keyboard.press('Home');
  assert.deepEqual(await line(), { focused: '1', marks: 0 });
  for (let i = 1; i < indent; i++) await page.keyboard.press('ArrowDown');
  assert.deepEqual(await line(), { focused: `${indent}`, marks: 2 });
  await endProgram();
});

// Records in the page what the live regions under `selector` say (those
// not off when they change).
const listen = (selector) =>
  page.evaluate((selector) => {
    window.said = [];
    const live = (node) => {
      const region = node.closest(
        '[aria-live], [role="status"], [role="alert"], [role="log"], output',
      );
      return region && region.getAttribute('aria-live') !== 'off' ? region : null;
    };
    window.listening?.disconnect();
    window.listening = new MutationObserver((records) => {
      for (const record of records) {
        const node = record.target.nodeType === 1 ? record.target : record.target.parentElement;
        const region = live(node);
        if (region && region.textContent !== '') window.said.push(region.textContent);
      }
    });
    for (const root of document.querySelectorAll(selector)) {
      window.listening.observe(root, { childList: true, characterData: true, subtree: true });
    }
  }, selector);

test('Play says nothing while it runs, and the call it stops at once', async () => {
  await open('?program=growing_stack&rows=3&step=1', 1);
  await listen('#stepper');
  await page.select('#step-speed', '20');
  await page.click('#step-play');
  await poll(
    async () => ((await text('#step-play')) === 'Play' ? true : undefined),
    'played to the end',
  );
  assert.equal(await shown(), 9);
  const said = await page.evaluate(() => window.said);
  assert.equal(said.length, 1, said.join(' | '));
  assert.match(said[0], /^call 9 of 9: line \d+ wrote a line end; /);
  await endProgram();
});

test('Back writes the screen again without the terminal reading it out', async () => {
  await open('?program=counting_funnel&rows=8&step=20', 20);
  await listen('#terminal');
  const before = await screenText();
  await page.click('#step-back');
  await poll(async () => ((await shown()) === 19 ? true : undefined), 'back one');
  // Once the terminal's own rows for a screen reader show the screen again.
  await poll(async () => {
    const tree = await page.$eval('.xterm-accessibility-tree', (n) =>
      n.textContent.replace(/\s+/g, ''),
    );
    return tree === (await screenText()).replace(/\s+/g, '') ? true : undefined;
  }, 'the accessibility tree shows the screen');
  assert.notEqual(await screenText(), before);
  assert.deepEqual(await page.evaluate(() => window.said), []);
  await endProgram();
});

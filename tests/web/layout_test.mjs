// The page's layout in a real browser: the lesson (the figure drawn so far,
// the call's line, the counters and the Step button) in one screen at every
// call on a laptop, a projector and in a course page's frame, the source's
// lines wrapped between tokens, a phone, print, and the link copied.
//
//   node tests/web/layout_test.mjs SITE_DIR
import assert from 'node:assert/strict';
import { after, before } from 'node:test';
import { engine, openSite, poll, screenOf, test } from './browser.mjs';

const [siteDir] = process.argv.slice(2);
if (!siteDir) {
  console.error('usage: node layout_test.mjs SITE_DIR');
  process.exit(2);
}

let opened;
let site;
let page;

before(async () => {
  opened = await openSite(siteDir);
  ({ site, page } = opened);
});

after(() => opened?.close());

const shown = () => page.evaluate(() => window.figuresPage?.steps?.stepper?.shown);

// Opens the link at a window's size and waits until the stepper shows call `step`.
async function open(link, { width, height, step = 1, mobile = false }) {
  await page.setViewport({ width, height, isMobile: mobile, hasTouch: mobile });
  await page.goto(`${site.url}${link}`);
  await poll(async () => ((await shown()) === step ? true : undefined), `call ${step} of ${link}`);
}

// Where the lesson's pieces are at the call shown: each one's box against the
// window's, the figure's rows against the terminal's frame, the line against
// the source's box and the counters'.
// Measured once the step's changes are drawn: the trace table and the
// layout follow a step at the next frame.
function lesson() {
  return page.evaluate(async () => {
    await new Promise((done) => requestAnimationFrame(() => requestAnimationFrame(done)));
    const box = (node) => node?.getBoundingClientRect().toJSON() ?? null;
    const terminal = window.figuresTerminal;
    const buffer = terminal.buffer.active;
    let rows = 0;
    for (let y = 0; y < terminal.rows; y++) {
      if (
        buffer
          .getLine(buffer.viewportY + y)
          .translateToString(true)
          .trim()
      )
        rows = y + 1;
    }
    const screen = box(document.querySelector('.xterm-screen'));
    return {
      window: { width: window.innerWidth, height: window.innerHeight },
      scroll: [window.scrollX, window.scrollY],
      frame: box(document.getElementById('terminal-frame')),
      figure: { top: screen.top, bottom: screen.top + (rows * screen.height) / terminal.rows },
      line: box(document.querySelector('#source .line[aria-current]')),
      source: box(document.getElementById('source')),
      sourceCut: (({ scrollWidth, clientWidth }) => scrollWidth > clientWidth + 1)(
        document.getElementById('source'),
      ),
      counters: box(document.getElementById('counters')),
      countersCut: (({ scrollHeight, clientHeight }) => scrollHeight > clientHeight + 1)(
        document.getElementById('counters'),
      ),
      step: box(document.getElementById('step-next')),
    };
  });
}

// What of the lesson is out of view, or covered (none: everything in view).
function outOfView(view) {
  // Firefox lays out in sixtieths of a pixel.
  const slack = 0.5;
  const { width, height } = view.window;
  const inWindow = (b) =>
    b !== null &&
    b.height > 0 &&
    b.top >= -slack &&
    b.left >= -slack &&
    b.bottom <= height + slack &&
    b.right <= width + slack;
  const within = (b, outer) => b.top >= outer.top - slack && b.bottom <= outer.bottom + slack;
  const overlaps = (a, b) =>
    a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
  const out = [];
  if (!inWindow({ ...view.frame, ...view.figure, height: 1 }) || !within(view.figure, view.frame))
    out.push('the figure');
  if (!inWindow(view.line) || !within(view.line, view.source)) out.push('the line');
  if (view.sourceCut) out.push('the source cut at its side');
  if (!inWindow(view.counters) || overlaps(view.counters, view.line) || view.countersCut)
    out.push('the counters');
  if (!inWindow(view.step)) out.push('Step');
  return out;
}

// The layouts the lesson must fit: a laptop's window, a small projector's
// and a large one's at each text size, and a course page's frame; the
// figures stepped through in each with the Step button.
const sizes = { normal: '15', large: '20', larger: '26' };
const layouts = [
  ...[
    ['a laptop', 1366, 768],
    ['a small projector', 1280, 720],
    ['a projector', 1920, 1080],
  ].flatMap(([name, width, height]) =>
    Object.entries(sizes).map(([words, size]) => ({
      name: `${name}, ${words} text`,
      width,
      height,
      size,
    })),
  ),
  { name: 'a course page’s frame', width: 960, height: 600, size: '15', embed: true },
];
const figures = [
  { program: 'letter_arch', rows: 4 },
  { program: 'hollow_rhombus', rows: 4 },
];

for (const l of layouts) {
  for (const f of figures) {
    test(`${l.name} (${l.width}x${l.height}): ${f.program} ${f.rows}, every call in one screen`, async () => {
      const link = `?program=${f.program}&rows=${f.rows}&step=1${l.embed ? '&embed=1' : ''}`;
      await open(link, l);
      if (l.size !== '15') {
        const width = await page.$eval('#terminal-frame', (n) => n.offsetWidth);
        await page.select('#text-size', l.size);
        await poll(
          async () =>
            (await page.$eval('#terminal-frame', (n) => n.offsetWidth)) !== width
              ? true
              : undefined,
          'the larger text',
        );
      }
      if (l.embed) {
        const shownParts = await page.evaluate(() =>
          ['header', 'footer', '#programs-nav', '#stop', '#text-size'].filter(
            (selector) => document.querySelector(selector).getClientRects().length > 0,
          ),
        );
        assert.deepEqual(shownParts, [], 'shown in the frame');
      }
      // The panel's text grows with the terminal's.
      const [panelText, terminalText] = await page.evaluate(() => [
        parseFloat(getComputedStyle(document.getElementById('step-next')).fontSize),
        window.figuresTerminal.options.fontSize,
      ]);
      assert.ok(
        Math.abs(panelText / terminalText - 16 / 15) < 0.05,
        `the panel's text ${panelText} px beside the terminal's ${terminalText} px`,
      );
      const first = await lesson();
      const missed = [];
      let calls = 0;
      for (;;) {
        const k = await shown();
        const view = await lesson();
        const out = outOfView(view);
        if (view.scroll.join() !== first.scroll.join())
          out.push(`the page scrolled to ${view.scroll}`);
        if (out.length > 0) missed.push(`call ${k}: ${out.join(', ')}`);
        calls += 1;
        if (await page.$eval('#step-next', (n) => n.disabled)) break;
        await page.click('#step-next');
        await poll(async () => ((await shown()) === k + 1 ? true : undefined), `call ${k + 1}`);
      }
      const total = await page.evaluate(() => window.figuresPage.steps.stepper.total);
      assert.equal(calls, total, 'every call stepped');
      console.log(
        `# ${l.name}, ${f.program} ${f.rows}: ${total - missed.length} of ${total} calls in view`,
      );
      assert.deepEqual(missed, [], `${missed.length} of ${total} calls not in view`);
    });
  }
}

test('the source at 1366 px: no literal broken, a wrapped line marked, the mark not copied', async () => {
  for (const program of ['letter_arch', 'hollow_rhombus', 'number_rhombus', 'binary_wedge']) {
    await open(`?program=${program}&rows=4&step=1`, { width: 1366, height: 768 });
    const lines = await poll(async () => {
      const found = await page.evaluate(() =>
        [...document.querySelectorAll('#source .line')].map((line) => {
          const height = parseFloat(getComputedStyle(line).lineHeight);
          return {
            line: line.dataset.line,
            rows: Math.round(line.getBoundingClientRect().height / height),
            mark: Math.round(parseFloat(getComputedStyle(line, '::after').height) / height),
            broken: [...line.querySelectorAll('.literal')]
              .filter((literal) => literal.getClientRects().length > 1)
              .map((literal) => literal.textContent),
          };
        }),
      );
      return found.length > 0 ? found : undefined;
    }, `${program}'s source`);
    for (const { line, rows, mark, broken } of lines) {
      assert.deepEqual(broken, [], `${program} line ${line}: a literal broken`);
      assert.equal(mark, rows - 1, `${program} line ${line}: ${rows} rows, the mark ${mark}`);
    }
    if (program === 'letter_arch') {
      assert.ok(
        lines.some((l) => l.rows > 1),
        'no line of letter_arch wraps: the mark is not tested',
      );
    }
    const copied = await page.evaluate(() => {
      const range = document.createRange();
      range.selectNodeContents(document.getElementById('source'));
      const selection = window.getSelection();
      selection.removeAllRanges();
      selection.addRange(range);
      const text = selection.toString();
      selection.removeAllRanges();
      return text;
    });
    assert.doesNotMatch(copied, /↪/);
    assert.match(copied, /int main/);
  }
});

test('a phone: the list folded away, the terminal the window’s width, no keyboard on a tap while stepping, the hints its own', async () => {
  const phone = { width: 390, height: 844, mobile: true };
  try {
    await page.setViewport(phone);
    await page.goto(site.url);
    await poll(() => page.evaluate(() => (window.figuresPage ? true : undefined)), 'the page');
    assert.ok(await page.$eval('#programs-nav', (n) => n.getClientRects().length > 0));
    await page.tap('button[data-program="letter_arch"]');
    await poll(
      () => page.evaluate(() => (window.figuresPage.state === 'running' ? true : undefined)),
      'the run',
    );
    const view = await page.evaluate(() => ({
      list: document.getElementById('programs-nav').getClientRects().length > 0,
      frame: document.getElementById('terminal-frame').getBoundingClientRect().toJSON(),
      width: document.documentElement.clientWidth,
    }));
    assert.equal(view.list, false, 'the list still shown');
    assert.ok(view.frame.width >= view.width * 0.95, `the terminal ${view.frame.width} px wide`);
    // At the prompt a tap brings up the keyboard; while stepping it does not.
    const tapped = async () => {
      await page.tap('#terminal-frame');
      return page.$eval('.xterm-helper-textarea', (n) => n.getAttribute('inputmode'));
    };
    assert.notEqual(await tapped(), 'none');
    await open('?program=letter_arch&rows=4&step=3', { ...phone, step: 3 });
    assert.equal(await tapped(), 'none');
    const status = await page.$eval('#status', (n) => n.textContent);
    assert.match(status, /one call at a time/);
    assert.doesNotMatch(status, /→|←/);
    // Step and Back, tapped.
    await page.tap('#step-next');
    await poll(async () => ((await shown()) === 4 ? true : undefined), 'a step tapped');
    // "Pick another" brings the list back, its program focused; a pick folds it again.
    await page.tap('#another');
    assert.equal(await page.evaluate(() => document.activeElement.dataset.program), 'letter_arch');
    await page.tap('button[data-program="number_rhombus"]');
    await poll(
      () =>
        page.evaluate(() => (window.figuresPage.program === 'number_rhombus' ? true : undefined)),
      'the next pick',
    );
    assert.equal(await page.$eval('#programs-nav', (n) => n.getClientRects().length), 0);
  } finally {
    await page.setViewport({ width: 1600, height: 1000 });
  }
});

// puppeteer emulates print media only through chromium's own protocol.
const noPrint = engine !== 'chromium' && `no print media in ${engine} through puppeteer`;
test(
  'printed: the screen as text, the source and the counters; no list, no controls; one page',
  { skip: noPrint },
  async () => {
    await open('?program=hollow_rhombus&rows=4&step=20', { width: 1366, height: 768, step: 20 });
    const screen = await screenOf(page);
    try {
      await page.emulateMediaType('print');
      const printed = await page.evaluate(() => {
        const shown = (selector) =>
          [...document.querySelectorAll(selector)].some((n) => n.getClientRects().length > 0);
        return {
          shown: Object.fromEntries(
            [
              '#programs-nav',
              '#programs button',
              '#terminal-frame',
              '#step-next',
              '#step-mode',
              '#stop',
              '#text-size',
              '#print-screen',
              '#source',
              '#counters',
            ].map((selector) => [selector, shown(selector)]),
          ),
          text: document.getElementById('print-screen').textContent,
          colour: getComputedStyle(document.getElementById('print-screen')).color,
        };
      });
      assert.deepEqual(printed.shown, {
        '#programs-nav': false,
        '#programs button': false,
        '#terminal-frame': false,
        '#step-next': false,
        '#step-mode': false,
        '#stop': false,
        '#text-size': false,
        '#print-screen': true,
        '#source': true,
        '#counters': true,
      });
      while (screen.at(-1) === '') screen.pop();
      assert.deepEqual(
        printed.text.split('\n').map((l) => l.replace(/ +$/, '')),
        screen,
      );
      assert.equal(printed.colour, 'rgb(0, 0, 0)');
    } finally {
      await page.emulateMediaType(null);
    }
    const pdf = Buffer.from(await page.pdf({ format: 'A4' })).toString('latin1');
    assert.equal(pdf.match(/\/Type\s*\/Page\b/g)?.length, 1, 'the pages printed');
  },
);

test('Copy link puts the link to the call shown on the clipboard, and says so', async () => {
  await open('?program=letter_arch&rows=4&step=5', { width: 1366, height: 768, step: 5 });
  await page.click('#step-next');
  await poll(async () => ((await shown()) === 6 ? true : undefined), 'call 6');
  const expected = `${site.url}?program=letter_arch&rows=4&step=6`;
  if (engine === 'chromium') {
    await page
      .browserContext()
      .overridePermissions(site.url, [
        'clipboard-read',
        'clipboard-write',
        'clipboard-sanitized-write',
      ]);
  }
  await page.evaluate(() => navigator.clipboard.writeText('').catch(() => {}));
  await page.click('#step-copy');
  await poll(
    async () =>
      (await page.$eval('#status', (n) => n.textContent)).includes('clipboard') ? true : undefined,
    'the status',
  );
  assert.equal(
    await page.$eval('#status', (n) => n.textContent),
    `The link to call 6 is on the clipboard: ${expected}`,
  );
  if (engine === 'chromium') {
    assert.equal(await page.evaluate(() => navigator.clipboard.readText()), expected);
  }
  // The snippet for a course page names the same call, embedded.
  await page.click('#embed summary');
  const snippet = await poll(async () => {
    const value = await page.$eval('#embed-code', (n) => n.value);
    return value === '' ? undefined : value;
  }, 'the snippet');
  assert.equal(
    snippet,
    `<iframe src="${expected.replaceAll('&', '&amp;')}&amp;embed=1" width="960" height="600" title="letter_arch, one call at a time"></iframe>`,
  );
});

test('out of step mode the panel is its box alone: no step buttons, no pointer, no room kept', async () => {
  await page.setViewport({ width: 1366, height: 768 });
  await page.goto(`${site.url}?program=letter_arch&rows=4`);
  await poll(
    () => page.evaluate(() => (window.figuresPage?.state === 'running' ? true : undefined)),
    'the run',
  );
  const shownParts = await page.evaluate(() =>
    [
      '#step-mode',
      '#step-next',
      '#step-copy',
      '#step-cells',
      '#step-wrote',
      '#step-pointed',
    ].filter((selector) => document.querySelector(selector).getClientRects().length > 0),
  );
  assert.deepEqual(shownParts, ['#step-mode']);
});

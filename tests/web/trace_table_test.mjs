// Step mode's trace table in a real browser: its rows up to the step shown
// (the stepper's own steps, the changed values marked, the passes of the
// outer loop set apart, the current row), a row going to its step, the
// CSV of the whole run, and a run of a thousand rows kept to a few rows on
// the page.
//
//   node tests/web/trace_table_test.mjs SITE_DIR
import assert from 'node:assert/strict';
import { after, afterEach, before } from 'node:test';
import { openSite, poll, test, sourceLineOf } from './browser.mjs';

const [siteDir] = process.argv.slice(2);
if (!siteDir) {
  console.error('usage: node trace_table_test.mjs SITE_DIR');
  process.exit(2);
}

// The line of a figure's source (the site's copy) that holds `text`.
const lineOf = (program, text, nth) => sourceLineOf(siteDir, program, text, nth);

const pyramid = {
  indent: lineOf('number_pyramid', 'out.printf("%*s"'),
  cell: lineOf('number_pyramid', 'out.printf("%3d"'),
  end: lineOf('number_pyramid', 'out.printf("\\n")'),
};

let opened;
let site;
let page;

// The page's script's errors in each test (none is expected).
let errors = [];

before(async () => {
  opened = await openSite(siteDir);
  ({ site, page } = opened);
  page.on('pageerror', (error) => errors.push(error.message));
});

afterEach(() => {
  const seen = errors;
  errors = [];
  assert.deepEqual(seen, [], 'the page threw');
});

after(() => opened?.close());

// Opens the link and waits until the stepper shows step `step`.
async function open(link, step) {
  await page.goto(`${site.url}${link}`);
  await shownIs(step, link);
}

const shownIs = (step, what = '') =>
  poll(
    () =>
      page.evaluate(
        (k) =>
          window.figuresPage?.steps?.stepper?.shown === k &&
          document.querySelector('.trace tr[aria-current]')?.dataset.step === String(k)
            ? true
            : undefined,
        step,
      ),
    `step ${step} shown ${what}`,
  );

// The table as the page shows it: its name, its header, and each row's
// step, line, cells (by column), the columns marked changed, what happened,
// its pass (the row group it is in) and whether it is the current row.
// A click on the row of step k, where it is on the screen as it is found:
// the table may draw its rows again at any frame, and the click lands where
// the row is, whichever element holds it by then.
async function clickRow(k) {
  // In the middle of the table's box, clear of its header held at the top.
  await page.$eval(`.trace tr[data-step="${k}"]`, (row) => row.scrollIntoView({ block: 'center' }));
  const at = await page.evaluate(async (k) => {
    await new Promise((done) => requestAnimationFrame(() => requestAnimationFrame(done)));
    const box = document.querySelector(`.trace tr[data-step="${k}"] td:last-child`);
    const { left, top, width, height } = box.getBoundingClientRect();
    return { x: left + width / 2, y: top + height / 2 };
  }, k);
  await page.mouse.click(at.x, at.y);
}

const tableOf = () =>
  page.evaluate(() => {
    const table = document.querySelector('.trace table');
    const head = [...table.tHead.rows[0].cells].map((cell) => cell.textContent);
    const groups = [...table.tBodies].filter((group) => !group.classList.contains('trace-space'));
    const rows = groups.flatMap((group, pass) =>
      [...group.rows].map((row) => {
        const cells = [...row.cells];
        const values = {};
        const changed = [];
        for (const [i, name] of head.slice(2, -1).entries()) {
          const cell = cells[i + 2];
          values[name] = cell.firstChild?.nodeType === 3 ? cell.firstChild.textContent : '';
          if (cell.classList.contains('changed')) changed.push(name);
        }
        return {
          step: Number(cells[0].textContent),
          line: Number(cells[1].textContent),
          values,
          changed,
          what: cells.at(-1).textContent,
          pass,
          current: row.getAttribute('aria-current'),
        };
      }),
    );
    return {
      name: table.getAttribute('aria-label'),
      head,
      rows,
      passRules: groups.map((group) => group.classList.contains('trace-pass')),
      count: document.querySelector('.trace-count').textContent,
    };
  });

// Each step's counters as the stepper gives them (callOf), for steps 1..k.
const stepsTo = (k) =>
  page.evaluate((last) => {
    const stepper = window.figuresPage.steps.stepper;
    const steps = [];
    for (let step = 1; step <= last; step++) {
      const { line, counters } = stepper.callOf(step);
      steps.push({ line, counters: counters.map(({ name, kind, value }) => [name, kind, value]) });
    }
    return steps;
  }, k);

// A counter's value as a cell of the table shows it.
const cellOf = ([, kind, value]) =>
  kind === 'char' && value >= 32 && value < 127 ? `'${String.fromCharCode(value)}'` : `${value}`;

test("number_pyramid 2: the rows up to the step shown, with the stepper's values", async () => {
  await open('?program=number_pyramid&rows=2&step=7', 7);
  const table = await tableOf();
  assert.equal(table.name, 'Trace');
  assert.deepEqual(table.head, ['Step', 'Line', 'n', 'i', 'j', 'k', 'What happened']);
  assert.deepEqual(
    table.rows.map((row) => row.step),
    [1, 2, 3, 4, 5, 6, 7],
  );
  // Each row's line and values are the step's, a blank where a counter is
  // not in scope.
  const steps = await stepsTo(7);
  for (const [i, row] of table.rows.entries()) {
    const expected = { n: '', i: '', j: '', k: '' };
    for (const counter of steps[i].counters) expected[counter[0]] = cellOf(counter);
    assert.deepEqual([row.line, row.values], [steps[i].line, expected], `step ${row.step}`);
  }
  // The loops, worked out by hand: each row of the figure its indent, its
  // cells and its line end; j walks 2, 1, -2 in the second.
  assert.deepEqual(
    table.rows.map((row) => [row.line, row.changed.join(' '), row.what]),
    [
      [pyramid.indent, 'n i', 'wrote 37 spaces'],
      [pyramid.cell, 'j k', 'wrote "  1" (2 spaces then 1)'],
      [pyramid.end, 'j', 'wrote a line end'],
      [pyramid.indent, 'i', 'wrote 34 spaces'],
      [pyramid.cell, 'j k', 'wrote "  2" (2 spaces then 2)'],
      [pyramid.cell, 'j k', 'wrote "  1" (2 spaces then 1)'],
      [pyramid.cell, 'j k', 'wrote "  2" (2 spaces then 2)'],
    ],
  );
  // A pass of the outer loop a group of its own, the second set apart by its rule.
  assert.deepEqual(
    table.rows.map((row) => row.pass),
    [0, 0, 0, 1, 1, 1, 1],
  );
  assert.deepEqual(table.passRules, [true, true]);
  // The current row alone marked, and what it says is what the panel says.
  assert.deepEqual(
    table.rows.flatMap((row) => (row.current ? [[row.step, row.current]] : [])),
    [[7, 'step']],
  );
  const wrote = await page.$eval('#step-wrote', (node) => node.textContent);
  assert.equal(wrote, `Line ${pyramid.cell} ${table.rows[6].what}.`);
  assert.match(table.count, /^Steps 1 to 7 up to the one shown/);
  // The changed values are marked in words too, not by their look alone.
  assert.equal(
    await page.$eval(
      '.trace tr[data-step="6"] td.changed .visually-hidden',
      (node) => node.textContent,
    ),
    ' (changed)',
  );
});

test('Step and Back add and take rows; a row clicked, or Enter on it, goes to its step', async () => {
  await open('?program=number_pyramid&rows=2&step=4', 4);
  const stepsShown = async () => (await tableOf()).rows.map((row) => row.step);
  await page.click('#step-next');
  await shownIs(5);
  assert.deepEqual(await stepsShown(), [1, 2, 3, 4, 5]);
  await page.click('#step-back');
  await page.click('#step-back');
  await shownIs(3);
  assert.deepEqual(await stepsShown(), [1, 2, 3]);
  assert.deepEqual(
    (await tableOf()).rows.map((row) => row.pass),
    [0, 0, 0],
  );
  await page.click('#step-end');
  await shownIs(8);
  // The table draws at the frame after the step: its rows then are the ones to click.
  await poll(
    async () => ((await tableOf()).rows.at(-1)?.step === 8 ? true : undefined),
    'the table at step 8',
  );
  await clickRow(2);
  await shownIs(2);
  assert.deepEqual(await stepsShown(), [1, 2]);
  // The keyboard: the current row is the one Tab reaches; ↑ moves to the
  // row above, Enter goes to it.
  await page.click('#step-end');
  await shownIs(8);
  assert.deepEqual(
    await page.$$eval('.trace tr[tabindex="0"]', (rows) => rows.map((row) => row.dataset.step)),
    ['8'],
  );
  await page.focus('.trace tr[data-step="8"]');
  for (let i = 0; i < 3; i++) await page.keyboard.press('ArrowUp');
  assert.equal(await page.evaluate(() => document.activeElement.dataset.step), '5');
  await page.keyboard.press('Enter');
  await shownIs(5);
});

// The fields of a CSV's records (RFC 4180: quoted fields, their quotes doubled).
function parseCsv(text) {
  assert.ok(text.endsWith('\r\n'), 'the last record ends its line');
  const records = [];
  let fields = [];
  let at = 0;
  while (at < text.length) {
    let field = '';
    if (text[at] === '"') {
      at += 1;
      for (;;) {
        const quote = text.indexOf('"', at);
        assert.ok(quote >= 0, 'a quoted field ends');
        field += text.slice(at, quote);
        at = quote + 1;
        if (text[at] !== '"') break;
        field += '"';
        at += 1;
      }
    } else {
      const end = text.slice(at).search(/[,\r]/);
      field = text.slice(at, at + end);
      at += end;
    }
    fields.push(field);
    if (text[at] === ',') at += 1;
    else {
      assert.equal(text.slice(at, at + 2), '\r\n', `a record ends at ${at}`);
      at += 2;
      records.push(fields);
      fields = [];
    }
  }
  return records;
}

// Download CSV pressed: the file's name and its text (the page's download
// link caught as it is clicked, its file read back).
async function downloaded() {
  await page.evaluate(() => {
    window.saved = null;
    const click = HTMLAnchorElement.prototype.click;
    HTMLAnchorElement.prototype.click = function () {
      if (!this.download) return click.call(this);
      window.saved = fetch(this.href)
        .then((response) => response.text())
        .then((text) => ({ name: this.download, text }));
      HTMLAnchorElement.prototype.click = click;
      return undefined;
    };
  });
  await page.click('.trace-bar button');
  return poll(() => page.evaluate(() => window.saved ?? undefined), 'the CSV downloaded', 60);
}

const csvRuns = [
  ['number_pyramid', 2, 3],
  ['letter_arch', 2, 4],
];

for (const [program, rows, at] of csvRuns) {
  test(`${program} ${rows}: Download CSV at step ${at} gives every step of the run`, async () => {
    await open(`?program=${program}&rows=${rows}&step=${at}`, at);
    const file = await downloaded();
    assert.equal(file.name, `${program}-${rows}-trace.csv`);
    // The step shown stays the one shown; the run has gone on to its end.
    await shownIs(at, 'after the download');
    const total = await page.evaluate(() => window.figuresPage.steps.stepper.total);
    assert.ok(total > at, `${total} steps`);
    const [header, ...records] = parseCsv(file.text);
    const steps = await stepsTo(total);
    const names = [...new Set(steps.flatMap((step) => step.counters.map(([name]) => name)))];
    assert.deepEqual(header, ['step', 'line', ...names, 'what happened']);
    assert.equal(records.length, total);
    // Each record the step's: its number, line and counters (a char as its
    // character), blank where out of scope; what happened as the table says.
    for (const [i, record] of records.entries()) {
      const values = Object.fromEntries(
        steps[i].counters.map(([name, kind, value]) => [
          name,
          kind === 'char' && value >= 32 && value < 127
            ? String.fromCharCode(value)
            : String(value),
        ]),
      );
      assert.deepEqual(
        record.slice(0, -1),
        [String(i + 1), String(steps[i].line), ...names.map((name) => values[name] ?? '')],
        `record ${i + 1}`,
      );
    }
    await page.click('#step-end');
    await shownIs(total);
    const table = await tableOf();
    assert.deepEqual(
      records.map((record) => record.at(-1)),
      table.rows.map((row) => row.what),
    );
    if (program === 'letter_arch') {
      assert.ok(file.text.includes(',"A",'), 'a char counter as its character, quoted');
    }
  });
}

test('number_rhombus 1000: a few rows on the page, the last 10,000 steps scrolled over; Step, Back and a row still go', async () => {
  await open('?program=number_rhombus&rows=1000&step=1', 1);
  const far = 250_000;
  await page.evaluate((k) => window.figuresPage.steps.stepper.show(k), far);
  await shownIs(far);
  // The rows on the page: the first and last, how many, and how many the
  // table says it has (the header's one of them).
  const drawn = () =>
    page.evaluate(() => {
      const steps = [...document.querySelectorAll('.trace tr[data-step]')].map((row) =>
        Number(row.dataset.step),
      );
      return {
        first: steps[0],
        last: steps.at(-1),
        rows: steps.length,
        of: Number(document.querySelector('.trace table').getAttribute('aria-rowcount')),
      };
    });
  const few = async (last) => {
    const rows = await drawn();
    assert.equal(rows.last, last);
    assert.equal(rows.of, 10_001);
    assert.ok(rows.rows >= 10 && rows.rows <= 40, `${rows.rows} rows on the page`);
    assert.equal(rows.rows, rows.last - rows.first + 1);
  };
  await few(far);
  assert.match((await tableOf()).count, /^Steps 240,001 to 250,000 \(the last 10,000\) up to/);
  await page.click('#step-next');
  await shownIs(far + 1);
  await few(far + 1);
  await page.click('#step-back');
  await page.click('#step-back');
  await shownIs(far - 1);
  await few(far - 1);
  // Scrolled to the top of its box, the table draws the first of its steps.
  const top = await page.evaluate(async () => {
    const scroller = document.querySelector('.trace-scroll');
    scroller.scrollTop = 0;
    await new Promise((done) => requestAnimationFrame(() => requestAnimationFrame(done)));
    return Number(document.querySelector('.trace tr[data-step]').dataset.step);
  });
  assert.equal(top, far - 1 - 9_999);
  await clickRow(far - 10_000 + 5);
  await shownIs(far - 10_000 + 5);
  await few(far - 10_000 + 5);
  // From the keyboard, up past the rows drawn: the focus goes row by row,
  // each in the table's view, and Enter goes to the row's step.
  await page.evaluate((k) => window.figuresPage.steps.stepper.show(k), far);
  await shownIs(far);
  await page.focus('.trace tr[aria-current]');
  for (let i = 0; i < 30; i++) await page.keyboard.press('ArrowUp');
  const focused = await page.evaluate(() => {
    const row = document.activeElement;
    const box = document.querySelector('.trace-scroll').getBoundingClientRect();
    const { top, bottom } = row.getBoundingClientRect();
    return { step: row.dataset.step, inView: top >= box.top && bottom <= box.bottom + 0.5 };
  });
  assert.deepEqual(focused, { step: String(far - 30), inView: true });
  await page.keyboard.press('Enter');
  await shownIs(far - 30);
  // Each step shown brings its row into view inside the table's own box,
  // scrolled away from it first; the page, at its top, does not scroll.
  for (const k of [far - 151, far - 100, far - 300, far - 299]) {
    const seen = await page.evaluate(async (step) => {
      window.scrollTo(0, 0);
      const scroller = document.querySelector('.trace-scroll');
      scroller.scrollTop = step % 2 ? 0 : scroller.scrollHeight;
      await window.figuresPage.steps.stepper.show(step);
      await new Promise((done) => requestAnimationFrame(() => done()));
      await new Promise((done) => requestAnimationFrame(() => done()));
      const box = scroller.getBoundingClientRect();
      const head = document.querySelector('.trace thead').getBoundingClientRect();
      const row = document.querySelector('.trace tr[aria-current]').getBoundingClientRect();
      return {
        page: window.scrollY,
        inView: row.top >= head.bottom - 0.5 && row.bottom <= box.bottom + 0.5,
      };
    }, k);
    assert.deepEqual(seen, { page: 0, inView: true }, `step ${k}`);
  }
  await page.click('#step-end');
  const total = await poll(
    () => page.evaluate(() => window.figuresPage.steps.stepper.total ?? undefined),
    'the run at its end',
    120,
  );
  await shownIs(total);
  await few(total);
});

test('number_hourglass 2000: the CSV of 3,000,000 steps, the page answering while it is made', async () => {
  await open('?program=number_hourglass&rows=2000&step=1', 1);
  // A beat every 20 ms in the page: the longest gap between two while the
  // file is made says whether the page answered.
  const file = await page.evaluate(async () => {
    let saved = null;
    const click = HTMLAnchorElement.prototype.click;
    HTMLAnchorElement.prototype.click = function () {
      saved = { href: this.href, name: this.download };
    };
    try {
      let last = performance.now();
      let gap = 0;
      const beat = setInterval(() => {
        gap = Math.max(gap, performance.now() - last);
        last = performance.now();
      }, 20);
      document.querySelector('.trace-bar button').click();
      while (!saved) await new Promise((done) => setTimeout(done, 50));
      clearInterval(beat);
      const gapWhileMaking = gap;
      const text = await (await fetch(saved.href)).text();
      let records = 0;
      for (let at = text.indexOf('\r\n'); at >= 0; at = text.indexOf('\r\n', at + 2)) records += 1;
      const lastAt = text.lastIndexOf('\r\n', text.length - 3) + 2;
      return {
        name: saved.name,
        records,
        last: text.slice(lastAt, lastAt + 40),
        size: text.length,
        gap: gapWhileMaking,
      };
    } finally {
      HTMLAnchorElement.prototype.click = click;
    }
  });
  assert.equal(file.name, 'number_hourglass-2000-trace.csv');
  assert.equal(file.records, 1 + 3_000_000);
  assert.match(file.last, /^3000000,\d+,/);
  assert.ok(file.size > 100_000_000, `${file.size} bytes`);
  assert.ok(file.gap < 1000, `the page did not answer for ${Math.round(file.gap)} ms`);
  await shownIs(1, 'after the download');
  assert.match((await tableOf()).count, /the CSV has every step kept\.$/);
});

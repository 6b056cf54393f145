// The page's editor in a real browser: an edited figure compiled in the
// page (web/edit/) draws the screen that the same edited source draws when
// built natively with the test build's frame, the compiler is fetched only
// on the first Edit, its errors are shown at the edit's line and column,
// a runaway edit is stopped, a trap is said in words, the cells that differ
// from the original are counted, and an edit's link brings it back in a
// fresh browser.
//
//   node tests/web/edit_test.mjs SITE_DIR EXPECTED_SCREENS_PROGRAM TEST_BUILD_DIR
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { dirname, join, resolve } from 'node:path';
import { after, before } from 'node:test';
import { fileURLToPath } from 'node:url';
import { openSite, poll, screenOf, test } from './browser.mjs';

const [siteDir, expectedProgram, testBuild] = process.argv.slice(2);
if (!siteDir || !expectedProgram || !testBuild) {
  console.error('usage: node edit_test.mjs SITE_DIR EXPECTED_SCREENS_PROGRAM TEST_BUILD_DIR');
  process.exit(2);
}
const root = resolve(dirname(fileURLToPath(import.meta.url)), '../..');

// One edit per family of figures: the program, the text replaced, what
// replaces it, and the row count typed; `asyncify`: made suspendable by
// binaryen.js, as where the browser cannot suspend a module itself.
// prettier-ignore
const edits = [
  { name: 'a bound', program: 'binary_stack', from: 'j <= i', to: 'j < i', rows: 4, asyncify: true },
  { name: 'a format', program: 'rising_ramp', from: '"%3d"', to: '"%5d"', rows: 5 },
  { name: 'an indent', program: 'number_rhombus', from: '40 - 3 * m', to: '40 - 2 * m', rows: 4 },
  { name: 'a character', program: 'star_rhombus', from: "'*'", to: "'#'", rows: 3 },
  { name: 'a letter', program: 'letter_arch', from: '(n - i) * 6', to: '(n - i) * 3', rows: 3 },
];

const work = mkdtempSync(join(tmpdir(), 'figures-edit-'));
const sourceOf = (program) =>
  execFileSync('git', ['show', `HEAD:figures/${program}.cpp`], { cwd: root, encoding: 'utf8' });
const edited = ({ program, from, to }) => {
  const text = sourceOf(program);
  assert.ok(text.includes(from), `${program} holds ${from}`);
  return text.replace(from, to);
};

// The screen a source draws for `rows`, built natively against the test
// build's frame: its figure alone (the row count as its operand) under the
// prompt's line as the original shows it, cut as an 80x25 screen cuts it.
function nativeScreen(program, text, rows, promptLine) {
  const source = join(work, `${program}.cpp`);
  const binary = join(work, program);
  writeFileSync(source, text);
  execFileSync(process.env.CXX ?? 'c++', [
    '-std=c++20',
    '-fno-exceptions',
    '-fno-rtti',
    `-DFIGURES_PROGRAM="${program}"`,
    `-I${root}`,
    `-I${join(testBuild, 'catalogue')}`,
    source,
    join(testBuild, 'frame', 'libframe.a'),
    '-o',
    binary,
  ]);
  const figure = execFileSync(binary, [String(rows)], { encoding: 'latin1' });
  const lines = [''];
  for (const ch of `${promptLine}\n${figure}`) {
    if (ch === '\n') lines.push('');
    else if ((lines[lines.length - 1] += ch).length === 80) lines.push('');
  }
  const screen = lines.slice(-25).map((line) => line.replace(/ +$/, ''));
  while (screen.length < 25) screen.push('');
  return screen;
}

const wanted = [...edits.map((e) => `${e.program}:${e.rows}`), 'number_rhombus:'];
const expected = JSON.parse(execFileSync(expectedProgram, wanted, { encoding: 'utf8' }));

let opened;
let page;
const requests = [];

// The requests the server answered, by path.
const served = [];

before(async () => {
  opened = await openSite(siteDir);
  page = opened.page;
  page.on('request', (request) => requests.push(new URL(request.url()).pathname));
  opened.site.server.prependListener('request', (request) => served.push(request.url));
});

after(async () => {
  try {
    await opened?.close();
  } finally {
    rmSync(work, { recursive: true, force: true });
  }
});

const state = () => page.evaluate(() => window.figuresPage?.state);
// Polls until the page's terminal shows `wanted`.
async function expectScreen(on, wanted) {
  let shown;
  try {
    await poll(async () => {
      shown = await screenOf(on);
      return JSON.stringify(shown) === JSON.stringify(wanted) ? true : undefined;
    }, 'the screen');
  } catch {
    assert.deepEqual(shown, wanted);
  }
}
const editState = () => page.$eval('.edit-state', (e) => e.textContent);
const statusText = () => page.$eval('#status', (e) => e.textContent);

async function open(link) {
  await page.goto(new URL(`index.html${link}`, opened.site.url).href);
  await poll(async () => ((await state()) === 'running' ? true : undefined), 'the program to run');
}

// The editor opened on the program shown, its text set to `text` (null:
// left as it opens). The frame's header is not precompiled after the first
// compile (it would hold up the next one here, compiled at once), but by
// the test of it.
async function setText(text, { precompile = false } = {}) {
  if (!(await page.evaluate(() => window.figuresPage.editor?.open))) {
    await page.click('#edit');
    await poll(
      () => page.evaluate(() => window.figuresPage.editor?.open || undefined),
      'the editor to open',
    );
    await page.evaluate((on) => (window.figuresPage.editor.precompile = on), precompile);
  }
  if (text === null) return;
  await page.$eval(
    '.edit-text',
    (area, value) => {
      area.value = value;
      area.dispatchEvent(new Event('input'));
    },
    text,
  );
}

// Runs the edit; resolves once it runs (true) or was refused (false).
async function runEdit() {
  const runs = await page.evaluate(() => window.figuresPage.runs);
  await page.click('.edit-bar button');
  return poll(
    async () => {
      if ((await editState()).startsWith('It does not compile')) return false;
      const now = await page.evaluate(() => window.figuresPage.runs);
      return now > runs && (await page.evaluate(() => window.figuresPage.edited))
        ? true
        : undefined;
    },
    'the edit to compile',
    90,
  );
}

const waitsForKey = () =>
  poll(
    async () => ((await statusText()).includes('waits for a key') ? true : undefined),
    'the key wait',
  );

test('nothing of the compiler is fetched before Edit', async () => {
  await open('?program=number_rhombus');
  await page.keyboard.type('3');
  await page.keyboard.press('Enter');
  await waitsForKey();
  assert.deepEqual(
    requests.filter((path) => path.startsWith('/edit/')),
    [],
  );
  assert.equal(await page.$eval('#edit', (e) => e.hidden), false);
  // Edit fetches it at once, before any compile.
  await page.click('#edit');
  await poll(
    () => (requests.includes('/edit/compiler/clang/llvm.core.wasm') ? true : undefined),
    'the compiler to be fetched',
  );
});

for (const edit of edits) {
  const how = edit.asyncify ? ', made suspendable by asyncify' : '';
  test(`an edit of ${edit.program} (${edit.name}${how}) draws what it draws natively`, async () => {
    const text = edited(edit);
    const original = expected[`${edit.program}:${edit.rows}`];
    const native = nativeScreen(edit.program, text, edit.rows, original[0]);
    assert.notDeepEqual(native, original, 'the edit changes the figure');
    await open(`?program=${edit.program}`);
    await setText(text);
    if (edit.asyncify) await page.evaluate(() => (window.figuresPage.editor.suspendable = false));
    assert.equal(await runEdit(), true, await page.$eval('.edit-said', (e) => e.textContent));
    await page.keyboard.type(String(edit.rows));
    await page.keyboard.press('Enter');
    await waitsForKey();
    await expectScreen(page, native);
    // The cells that differ from the original, counted from the two
    // native screens.
    let differ = 0;
    for (let y = 0; y < 25; y++) {
      const a = native[y].padEnd(80);
      const b = original[y].padEnd(80);
      for (let x = 0; x < 80; x++) differ += a[x] !== b[x] ? 1 : 0;
    }
    const compared = await poll(
      () =>
        page.$eval('.edit-compare', (e) => (e.hidden ? undefined : e.textContent)).catch(() => {}),
      'the comparison',
    );
    assert.match(
      compared,
      new RegExp(`^${differ} cells differ from the original for ${edit.rows} rows`),
    );
    assert.equal(await page.$$eval('.edit-mark', (marks) => marks.length > 0), true);
    // Show the original: the original's screen, then the edit's again.
    await page.click('.edit-compare button');
    await expectScreen(page, original);
    await page.click('.edit-compare button');
    await expectScreen(page, native);
  });
}

test('a compile error is shown at the edit’s line and column, the line marked', async () => {
  await open('?program=number_rhombus');
  const lines = sourceOf('number_rhombus').split('\n');
  const at = lines.findIndex((line) => line.includes('int j = m;'));
  lines[at] = '            int j = m +;';
  await setText(lines.join('\n'));
  assert.equal(await runEdit(), false);
  const column = lines[at].indexOf(';') + 1;
  assert.match(
    await editState(),
    new RegExp(`line ${at + 1}, column ${column}: expected expression`),
  );
  assert.match(
    await page.$eval('.edit-words', (e) => e.textContent),
    new RegExp(`figures/number_rhombus.cpp:${at + 1}:${column}: error`),
  );
  assert.equal(
    await page.$eval('.edit-line-mark', (e) => e.style.getPropertyValue('--line')),
    String(at),
  );
  // The place's button puts the caret there.
  await page.click('.edit-place');
  const caret = await page.$eval('.edit-text', (e) => e.selectionStart);
  const before = lines.slice(0, at).join('\n').length + 1;
  assert.equal(caret, before + column - 1);
});

// Texts the page must take without breaking: each is refused by the
// compiler (or runs) and the editor answers the next one.
// prettier-ignore
const strange = [
  { name: 'an empty file', text: '', refused: /no main\(int argc, char\*\* argv\)/ },
  { name: 'no main', text: '#include "frame/frame.hpp"\nint figure() { return 0; }\n', refused: /no main\(int argc/ },
  { name: 'another #include', text: '#include <iostream>\nint main() {}\n', refused: /iostream' file not found/ },
  { name: 'a name of the frame misused', text: '#include "frame/frame.hpp"\nint main() { return frame::run(1); }\n', refused: /no matching function/ },
  { name: '1 MB of text', text: `${'x'.repeat(1000)}\n`.repeat(1000), refused: /error/ },
];

test('the page takes any text: each strange one refused in the compiler’s words', async () => {
  await open('?program=number_rhombus');
  for (const c of strange) {
    await setText(c.text);
    assert.equal(await runEdit(), false, c.name);
    assert.match(await page.$eval('.edit-said', (e) => e.textContent), c.refused, c.name);
  }
  // And a good edit after them runs.
  await setText(sourceOf('number_rhombus'));
  assert.equal(await runEdit(), true);
});

test('an edit that loops without end is ended by Stop within 200 ms', async () => {
  await open('?program=number_rhombus');
  const text = sourceOf('number_rhombus')
    .replace('int main(', 'volatile int spun = 0;\n\nint main(')
    .replace(
      'out.printf("\\n");',
      'out.printf("\\n");\n            for (;;) {\n                spun = spun + 1;\n            }',
    );
  await setText(text);
  assert.equal(await runEdit(), true);
  await page.keyboard.type('2');
  await page.keyboard.press('Enter');
  // The figure's first row stays in the frame's hands while the loop
  // runs: the answer read is what shows.
  await poll(
    async () => ((await screenOf(page))[0].endsWith('2') ? true : undefined),
    'the answer',
  );
  const stopped = await page.evaluate(async () => {
    const began = performance.now();
    document.getElementById('stop').click();
    while (window.figuresPage.state === 'running' && performance.now() - began < 5000) {
      await new Promise((done) => setTimeout(done, 5));
    }
    return { ms: performance.now() - began, state: window.figuresPage.state };
  });
  assert.equal(stopped.state, 'ended');
  assert.ok(stopped.ms < 200, `ended after ${stopped.ms.toFixed(0)} ms`);
});

// Traps an edit's loops may bring about: what is put before main, what
// replaces the figure's cell, and the words the page says.
// prettier-ignore
const traps = [
  { name: 'a division by zero', before: 'volatile int zero = 0;', cell: 'std::abs(j) / zero', words: /divided an integer by zero/ },
  { name: 'an access out of bounds', before: 'int cells[4];\nvolatile int far = 100000000;', cell: 'cells[far]', words: /outside its memory/ },
  {
    name: 'a stack overflow',
    before: 'int deep(int k)\n{\n    volatile char pad[512] = {};\n    return k == 0 ? pad[0] : deep(k - 1) + pad[1];\n}',
    cell: 'deep(1000000)',
    words: /stack ran out/,
  },
];

test('a trap ends the edit’s run in words, and the next run works', async () => {
  await open('?program=number_rhombus');
  for (const trap of traps) {
    const text = sourceOf('number_rhombus')
      .replace('int main(', `${trap.before}\n\nint main(`)
      .replace('std::abs(j)', trap.cell);
    await setText(text);
    assert.equal(await runEdit(), true, trap.name);
    await page.keyboard.type('2');
    await page.keyboard.press('Enter');
    await poll(async () => ((await state()) === 'failed' ? true : undefined), trap.name);
    assert.match(await statusText(), trap.words, trap.name);
  }
  await setText(sourceOf('number_rhombus'));
  assert.equal(await runEdit(), true);
  await page.keyboard.type('2');
  await page.keyboard.press('Enter');
  await waitsForKey();
});

test('an edit’s link brings the edit back in a fresh browser', async () => {
  await open('?program=number_rhombus');
  const text = edited(edits[2]);
  await setText(text);
  assert.equal(await runEdit(), true);
  const link = await page.evaluate(() => location.href);
  assert.match(link, /#edit=/);
  const context = await opened.page.browser().createBrowserContext();
  try {
    const fresh = await context.newPage();
    await fresh.goto(link);
    await poll(
      () =>
        fresh
          .evaluate(() => window.figuresPage?.edited && window.figuresPage.state === 'running')
          .then((ok) => ok || undefined),
      'the edit to run from its link',
      90,
    );
    assert.equal(await fresh.$eval('.edit-text', (e) => e.value), text);
    await fresh.keyboard.type('4');
    await fresh.keyboard.press('Enter');
    const native = nativeScreen('number_rhombus', text, 4, expected['number_rhombus:4'][0]);
    await expectScreen(fresh, native);
  } finally {
    await context.close();
  }
});

test('Make it from nothing: an empty lambda, the figure to draw beside it, its cells marked', async () => {
  await open('?program=number_rhombus');
  await setText(sourceOf('number_rhombus'));
  await page.click('.edit-bar button:nth-of-type(3)');
  const original = expected['number_rhombus:4'];
  await poll(
    () =>
      page
        .$eval('.edit-target pre', (e) => e.textContent)
        .then((text) => (text === original.join('\n').replace(/\n+$/, '') ? true : undefined)),
    'the figure to draw',
  );
  const text = await page.$eval('.edit-text', (e) => e.value);
  assert.match(text, /\[\]\(auto& out, int n\) \{\n {8}\n {4}\}\);/);
  assert.match(text, /frame::run\(argc, argv, "Rows :- ",/);
  assert.equal(await runEdit(), true);
  await page.keyboard.type('4');
  await page.keyboard.press('Enter');
  await waitsForKey();
  // Nothing drawn: every cell of the figure differs, the prompt's none.
  const cells = original.slice(1).join('').replace(/ /g, '').length;
  const compared = await poll(
    () =>
      page.$eval('.edit-compare', (e) => (e.hidden ? undefined : e.textContent)).catch(() => {}),
    'the comparison',
  );
  assert.match(compared, new RegExp(`^${cells} cells differ from the original for 4 rows`));
});

test('an edit is kept across a reload, and Back to the original forgets it', async () => {
  await open('?program=star_rhombus');
  const text = edited(edits[3]);
  await setText(text);
  await poll(
    () =>
      page
        .evaluate(() => localStorage.getItem('figures-edit:star_rhombus'))
        .then((kept) => (kept === null ? undefined : kept)),
    'the edit to be kept',
  );
  await open('?program=star_rhombus');
  await setText(null);
  assert.equal(await page.$eval('.edit-text', (e) => e.value), text);
  await page.click('.edit-bar button:nth-of-type(2)');
  await poll(
    () => page.evaluate(() => (window.figuresPage.editor.open ? undefined : true)),
    'the editor to close',
  );
  assert.equal(await page.evaluate(() => localStorage.getItem('figures-edit:star_rhombus')), null);
  await setText(null);
  assert.equal(await page.$eval('.edit-text', (e) => e.value), sourceOf('star_rhombus'));
});

test('with the frame’s header precompiled after the first compile, the next edit draws the same', async () => {
  // The compiler's files kept from the tests before forgotten: the server
  // sends them once, the header's worker takes them from the cache.
  await open('?program=number_rhombus');
  await page.evaluate(async () => {
    for (const name of await caches.keys()) await caches.delete(name);
  });
  const compiler = '/edit/compiler/clang/llvm.core.wasm';
  const sent = () => served.filter((url) => url === compiler).length;
  const before = sent();
  await open('?program=number_rhombus');
  await setText(sourceOf('number_rhombus'), { precompile: true });
  assert.equal(await runEdit(), true);
  await poll(
    () =>
      page.evaluate(() => window.figuresPage.editor.precompiled.has('number_rhombus') || undefined),
    'the header to be precompiled',
    90,
  );
  const text = edited(edits[2]);
  await setText(text);
  assert.equal(await runEdit(), true);
  assert.equal(await page.evaluate(() => window.figuresPage.editor.times.precompiled), true);
  await page.keyboard.type('4');
  await page.keyboard.press('Enter');
  await waitsForKey();
  await expectScreen(
    page,
    nativeScreen('number_rhombus', text, 4, expected['number_rhombus:4'][0]),
  );
  assert.equal(sent() - before, 1);
});

test('a page left while the compiler comes leaves the next one answering', async () => {
  for (let round = 0; round < 3; round++) {
    await open('?program=number_rhombus');
    await page.evaluate(async () => {
      for (const name of await caches.keys()) await caches.delete(name);
    });
    const asked = requests.length;
    await page.click('#edit');
    await poll(
      () =>
        requests.slice(asked).includes('/edit/compiler/clang/llvm.core.wasm') ? true : undefined,
      'the compiler to be asked for',
    );
    // Left at once, its worker still fetching and keeping the compiler.
    await open('?program=binary_stack');
    await setText(edited(edits[0]));
    assert.equal(await runEdit(), true);
  }
});

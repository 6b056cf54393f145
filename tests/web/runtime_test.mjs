// The programs' WebAssembly modules run through web/driver.js, as the
// page's worker runs them, with keys typed on the page's terminal: what they write is
// checked against the native programs' output for the same rows.
//
//   node --test tests/web/runtime_test.mjs
//
// FIGURES_WEB_BIN_DIR: the modules (default build-web/bin); FIGURES_BIN_DIR:
// the native programs (default build-test/bin).
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { readFileSync } from 'node:fs';
import { dirname, join } from 'node:path';
import { test } from 'node:test';
import { fileURLToPath } from 'node:url';

import { runProgram } from '../../web/driver.js';
import { Keyboard } from '../../web/keyboard.js';

const source = join(dirname(fileURLToPath(import.meta.url)), '..', '..');
const webBin = process.env.FIGURES_WEB_BIN_DIR ?? join(source, 'build-web', 'bin');
const nativeBin = process.env.FIGURES_BIN_DIR ?? join(source, 'build-test', 'bin');
const clear = '\x1b[25m\x1b[2J\x1b[H';
const deadlineMs = 10000;

// What the native program writes through a pipe for these arguments.
function native(program, args) {
  return execFileSync(join(nativeBin, program), args, { encoding: 'latin1', maxBuffer: 1 << 30 });
}

// The terminal's text as a pipe has it: line ends without their CR.
const asPipe = (text) => text.replaceAll('\r\n', '\n');

// The lines an 80-column terminal shows for the text: an LF starts the next
// line, and so does a character past column 80; the empty line the cursor
// is left on at the end is not one.
function screenLines(text) {
  const lines = [''];
  for (const c of text) {
    if (c === '\n') {
      lines.push('');
    } else {
      if (lines.at(-1).length === 80) {
        lines.push('');
      }
      lines[lines.length - 1] += c;
    }
  }
  if (lines.at(-1) === '') {
    lines.pop();
  }
  return lines;
}

// Starts the module with these arguments; `typed` is pushed at once (typed
// ahead). The run's output so far is `run.text()`.
// What the program tells the page, in order, is `run.told`: the row count
// it read, and the key wait's start and end.
function start(program, args, typed, signal = undefined) {
  const keyboard = new Keyboard();
  const chunks = [];
  const run = {
    keyboard,
    text: () => Buffer.concat(chunks).toString('latin1'),
    ended: false,
    told: [],
  };
  run.status = runProgram({
    module: readFileSync(join(webBin, `${program}.wasm`)),
    args: [program, ...args],
    keyboard,
    signal,
    write: (bytes) => {
      assert.equal(run.ended, false, 'written after the end');
      chunks.push(Buffer.from(bytes));
    },
    onKeyWait: (waiting) => run.told.push(waiting ? 'key wait' : 'key wait done'),
    onRowCount: (rows) => run.told.push(rows),
  }).then((status) => {
    run.ended = true;
    return status;
  });
  keyboard.push(typed);
  return run;
}

// Waits until the output holds `text`, or fails at the deadline.
async function until(run, text) {
  const deadline = Date.now() + deadlineMs;
  while (!run.text().includes(text)) {
    assert.ok(
      Date.now() < deadline,
      `waited for ${JSON.stringify(text)} in ${JSON.stringify(run.text())}`,
    );
    await new Promise((resolve) => setTimeout(resolve, 10));
  }
}

// A figure program that asks with `prompt`, answered `typed` and given
// `key` once the figure is on the screen: the prompt and the echo, the figure on the screen as the
// native program draws `rows` rows, and the end at the key, not before.
async function figure({ program, prompt, typed, echo, rows, key }) {
  const run = start(program, [], typed);
  const expected = native(program, [rows]);
  const head = `${clear}${prompt}${echo}\r\n`;
  await until(run, head);
  assert.ok(run.text().startsWith(head), JSON.stringify(run.text()));
  await until(run, expected.slice(-8).replaceAll('\n', '\r\n'));
  assert.equal(run.ended, false, 'ended before the key');
  run.keyboard.push(key);
  assert.equal(await run.status, 0);
  const figureText = run.text().slice(head.length).replaceAll(clear, '');
  assert.deepEqual(screenLines(asPipe(figureText)), screenLines(expected));
}

// prettier-ignore
const cases = [
  ['the prompt, the answer echoed, a figure', () =>
    figure({ program: 'number_rhombus', prompt: 'Rows :- ', typed: '4\r', echo: '4', rows: '4', key: 'x' })],
  ['a figure of full 80-column rows', () =>
    figure({ program: 'wrapped_ramp', prompt: 'enter your no. of the rows ;- ', typed: '9\r', echo: '9', rows: '9', key: 'x' })],
  ['Backspace (DEL) erases the last character', () =>
    figure({ program: 'letter_arch', prompt: 'Rows :- ', typed: '7\x7f3\r', echo: '7\b \b3', rows: '3', key: ' ' })],
  ['0 rows', () =>
    figure({ program: 'binary_stack', prompt: 'Enter No.of Rows: ', typed: '0\r', echo: '0', rows: '0', key: '\r' })],
  ['the key wait ended by a function key', () =>
    figure({ program: 'tail_stack', prompt: 'Rows :- ', typed: '2\r', echo: '2', rows: '2', key: '\x1bOP' })],
  ['the key wait ended by a lone Esc, after its sequence time', () =>
    figure({ program: 'tail_stack', prompt: 'Rows :- ', typed: '2\r', echo: '2', rows: '2', key: '\x1b' })],
  ['the interrupt key while the figure is drawn ends it at once', async () => {
    const run = start('number_rhombus', [], '3000\r');
    await until(run, '\r\n  ');
    run.keyboard.push('\x03');
    assert.equal(await run.status, 130);
    // Its first rows (those narrower than the screen), and far fewer bytes
    // than the whole figure's.
    const shown = asPipe(run.text().slice(run.text().indexOf('\n') + 1));
    const expected = native('number_rhombus', ['3000']);
    assert.ok(shown.length < expected.length / 2, `${shown.length} bytes of ${expected.length}`);
    assert.deepEqual(screenLines(shown).slice(0, 12), screenLines(expected).slice(0, 12));
  }],
  ['the interrupt key at the prompt ends the program', async () => {
    const run = start('letter_steps', [], '');
    await until(run, 'Enter No.of Rows:');
    run.keyboard.push('1');
    await until(run, 'Rows:1');
    run.keyboard.push('\x03');
    assert.equal(await run.status, 130);
    assert.equal(run.text(), `${clear}Enter No.of Rows:1`);
  }],
  ['the interrupt key is a key at the key wait', () =>
    figure({ program: 'number_pyramid', prompt: 'Rows :- ', typed: '3\r', echo: '3', rows: '3', key: '\x03' })],
  ['an aborted signal ends the program waiting at its prompt', async () => {
    const stop = new AbortController();
    const run = start('number_rhombus', [], '', stop.signal);
    await until(run, 'Rows :- ');
    stop.abort();
    assert.equal(await run.status, 130);
  }],
  ['the page is told the row count as the program read it, then the key wait', async () => {
    const run = start('number_funnel', [], '+07\r');
    await until(run, '1\r\n');
    assert.deepEqual(run.told, [7, 'key wait']);
    run.keyboard.push('x');
    assert.equal(await run.status, 0);
    assert.deepEqual(run.told, [7, 'key wait', 'key wait done']);
  }],
  ['no row count is told for an answer that is none', async () => {
    const run = start('number_funnel', [], 'abc\r');
    await until(run, 'no row count');
    run.keyboard.push('x');
    assert.equal(await run.status, 1);
    assert.deepEqual(run.told, ['key wait', 'key wait done']);
  }],
  ['figures lists the programs', async () => {
    const run = start('figures', [], '');
    assert.equal(await run.status, 0);
    assert.equal(asPipe(run.text()), native('figures', []));
  }],
  ['figures --draw says why it cannot', async () => {
    const run = start('figures', ['--draw', '3'], '');
    assert.equal(await run.status, 1);
    assert.equal(run.text(), 'figures: programs cannot be run from a web page\r\n');
  }],
];

for (const [name, check] of cases) {
  test(name, { timeout: deadlineMs }, check);
}

// Step mode (the `gate` option): every figure's module, stepped, writes the
// bytes of its plain run; each call it reports is on a line of its source
// that makes a console call, with as many counters as the page's list of
// names for that line (bin/NAME.steps.json beside the module) has; a call
// held makes the program wait, and so does its key wait until let go.
const figurePrograms = readFileSync(join(source, 'frame', 'catalogue.txt'), 'utf8')
  .split('\n')
  .map((line) => line.trim())
  .filter((line) => line !== '' && !line.startsWith('#'))
  .map((line) => line.split(/\s+/))
  .filter(([, input]) => input !== 'lists')
  .map(([name]) => name);

async function stepped(program, typed, hold) {
  const keyboard = new Keyboard();
  const chunks = [];
  const calls = [];
  let release = null;
  const gate = {
    call: (line, values) => {
      calls.push({ line, values: [...values] });
      if (hold && calls.length === hold) return new Promise((resolve) => (release = resolve));
      return undefined;
    },
    input: () => undefined,
  };
  const status = runProgram({
    module: readFileSync(join(webBin, `${program}.wasm`)),
    args: [program],
    keyboard,
    gate,
    write: (bytes) => chunks.push(Buffer.from(bytes)),
  });
  keyboard.push(typed);
  return {
    status,
    calls,
    text: () => Buffer.concat(chunks).toString('latin1'),
    release: () => release?.(),
  };
}

test(
  'every figure stepped writes the bytes of its plain run, its calls its own lines',
  { timeout: 60000 },
  async () => {
    assert.equal(figurePrograms.length, 28);
    for (const program of figurePrograms) {
      const asks = program !== 'starred_wedge';
      const typed = asks ? '5\rx' : 'x';
      const plain = start(program, [], typed);
      await plain.status;
      const run = await stepped(program, typed, 0);
      assert.equal(await run.status, 0, program);
      assert.equal(run.text(), plain.text(), program);
      const lines = readFileSync(join(source, 'figures', `${program}.cpp`), 'utf8').split('\n');
      const names = JSON.parse(readFileSync(join(webBin, `${program}.steps.json`), 'utf8'));
      assert.ok(run.calls.length > 5, program);
      for (const { line, values } of run.calls) {
        assert.match(lines[line - 1], /\bout\.printf\(/, `${program}:${line}`);
        assert.equal(values.length, names[line].length, `${program}:${line}`);
      }
    }
  },
);

test('a held call holds the program there', { timeout: deadlineMs }, async () => {
  const run = await stepped('countdown_rows', '3\rx', 4);
  await until(run, '    0');
  await new Promise((resolve) => setTimeout(resolve, 50));
  assert.equal(run.calls.length, 4);
  const before = run.text();
  assert.ok(!before.includes('    2    1'), 'written past the call held');
  run.release();
  assert.equal(await run.status, 0);
  assert.ok(
    run.text().endsWith(native('countdown_rows', ['3']).slice(-20).replaceAll('\n', '\r\n')),
  );
});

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

// A stepped run of `program` with `gate` (a stand-in for web/step_gate.js),
// `typed` pushed once it starts; what it writes goes to `write`. Its status.
function runStepped(program, typed, gate, write) {
  const keyboard = new Keyboard();
  const status = runProgram({
    module: readFileSync(join(webBin, `${program}.wasm`)),
    args: [program],
    keyboard,
    gate,
    write,
  });
  keyboard.push(typed);
  return status;
}

async function stepped(program, typed, hold, mode = 'calls') {
  const chunks = [];
  const calls = [];
  let release = null;
  const gate = {
    mode,
    allowed: hold ? hold - 1 : Infinity,
    kept: Infinity,
    call: (code, values) => {
      calls.push({ code, values: [...values] });
    },
    hold: () =>
      new Promise((resolve) => {
        release = () => {
          gate.allowed = Infinity;
          resolve();
        };
      }),
    input: () => undefined,
  };
  const status = runStepped(program, typed, gate, (bytes) => chunks.push(Buffer.from(bytes)));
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
      for (const { code, values } of run.calls) {
        const line = code >> 8;
        assert.equal(code & 0xff, 0, `${program}:${line}: a call's report`);
        assert.match(lines[line - 1], /\bout\.printf\(/, `${program}:${line}`);
        assert.equal(values.length, names[line].counters.length, `${program}:${line}`);
      }
    }
  },
);

// A line of a figure's source that holds `text` (the nth, from 1).
function lineOf(program, text, nth = 1) {
  const lines = readFileSync(join(source, 'figures', `${program}.cpp`), 'utf8').split('\n');
  const found = lines.flatMap((line, i) => (line.includes(text) ? [i + 1] : []));
  assert.ok(found.length >= nth, `${program}.cpp: ${text}`);
  return found[nth - 1];
}

// A report's line and what it is, as step.hpp codes it: 'call', 'statement',
// 'true' or 'false' (a test's outcome).
const reported = ({ code }) => [code >> 8, ['call', 'statement', 'false', 'true'][code & 3]];

test(
  'every figure stepped by statements writes the bytes of its plain run, each step a statement or a test of its own line',
  { timeout: 60000 },
  async () => {
    for (const program of figurePrograms) {
      const typed = program !== 'starred_wedge' ? '4\rx' : 'x';
      const plain = start(program, [], typed);
      await plain.status;
      const run = await stepped(program, typed, 0, 'statements');
      assert.equal(await run.status, 0, program);
      assert.equal(run.text(), plain.text(), program);
      const names = JSON.parse(readFileSync(join(webBin, `${program}.steps.json`), 'utf8'));
      assert.ok(run.calls.length > 10, program);
      // A call before the first step only says where the figure begins.
      const steps = reported(run.calls[0])[1] === 'call' ? run.calls.slice(1) : run.calls;
      for (const report of steps) {
        const [line, kind] = reported(report);
        const step = names[line]?.steps?.[(report.code >> 2) & 63];
        assert.ok(kind !== 'call', `${program}:${line}: a call reported by statements`);
        assert.equal(step?.kind, kind === 'statement' ? 'statement' : 'test', `${program}:${line}`);
        assert.equal(report.values.length, step.counters.length, `${program}:${line}`);
      }
    }
  },
);

test('number_pyramid at 1 row, by statements: every statement and test in the order it runs', async () => {
  const at = (text) => lineOf('number_pyramid', text);
  const outer = at('for (int i');
  const inner = at('for (int k');
  const run = await stepped('number_pyramid', '1\rx', 0, 'statements');
  assert.equal(await run.status, 0);
  // n, then i, j and k as each comes into scope.
  assert.deepEqual(
    run.calls.map((report) => [...reported(report), ...report.values]),
    [
      [outer, 'true', 1, 1],
      [at('out.printf("%*s"'), 'statement', 1, 1],
      [at('int j = i'), 'statement', 1, 1, 1],
      [inner, 'true', 1, 1, 1, 1],
      [at('out.printf("%3d"'), 'statement', 1, 1, 1, 1],
      [at('if (j == 1)'), 'true', 1, 1, 1, 1],
      [at('j = -1'), 'statement', 1, 1, -1, 1],
      [at('--j'), 'statement', 1, 1, -2, 1],
      [inner, 'false', 1, 1, -2, 2],
      [at('out.printf("\\n")'), 'statement', 1, 1, -2],
      [outer, 'false', 1, 2],
    ],
  );
});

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

// Where a module's stack starts (the linker's first global, the stack
// pointer, which goes down from there) and the lowest address of its data,
// read from its file.
function layoutOf(bytes) {
  let at = 8; // past the magic number and the version
  const leb = (signed = false) => {
    let value = 0;
    let shift = 0;
    let byte;
    do {
      byte = bytes[at++];
      value += (byte & 0x7f) * 2 ** shift;
      shift += 7;
    } while (byte & 0x80);
    return signed && byte & 0x40 ? value - 2 ** shift : value;
  };
  // An i32.const and its end: a global's value, a data segment's address.
  const constant = () => {
    assert.equal(bytes[at++], 0x41, 'an i32.const');
    const value = leb(true);
    assert.equal(bytes[at++], 0x0b, 'the end of a constant');
    return value;
  };
  const layout = { stackTop: null, data: Infinity };
  while (at < bytes.length) {
    const id = bytes[at++];
    const size = leb();
    const end = at + size;
    if (id === 6) {
      leb(); // the globals' count
      assert.deepEqual([bytes[at++], bytes[at++]], [0x7f, 1], 'the stack pointer: a mutable i32');
      layout.stackTop = constant();
    } else if (id === 11) {
      for (let count = leb(); count > 0; count--) {
        const kind = leb(); // 1: passive, placed by no address
        if (kind !== 1) {
          if (kind === 2) leb(); // the memory's index
          layout.data = Math.min(layout.data, constant());
        }
        const length = leb();
        at += length;
      }
    }
    at = end;
  }
  return layout;
}

// What the stack holds before a run: bytes no call touched keep it.
const untouched = 0xa5;

// Runs the program as start() does, its stack (from address 0, placed
// first, up to `stackTop`) filled with `untouched` first; its status, and
// how deep its calls went into the stack, in bytes. The runtime makes the
// instance itself: WebAssembly.instantiate is wrapped meanwhile to see it.
async function deepestRun(program, args, typed, stackTop) {
  const instantiate = WebAssembly.instantiate;
  let memory = null;
  WebAssembly.instantiate = async (...given) => {
    const instance = await instantiate(...given);
    memory = instance.exports.memory;
    new Uint8Array(memory.buffer, 0, stackTop).fill(untouched);
    return instance;
  };
  let status;
  try {
    status = await start(program, args, typed).status;
  } catch (error) {
    assert.fail(`${program} ${args.join(' ')}: ${error}`);
  } finally {
    WebAssembly.instantiate = instantiate;
  }
  assert.ok(memory !== null, 'the module made through WebAssembly.instantiate');
  const lowest = new Uint8Array(memory.buffer, 0, stackTop).findIndex((b) => b !== untouched);
  return { status, deepest: lowest < 0 ? 0 : stackTop - lowest };
}

// Every module has its stack below its data, so that a call that runs out
// of it traps instead of writing over them, and its runs trap nowhere and
// leave at least half of the stack untouched. Each module runs the ways its
// frame can: the prompt with an answer edited, a row count given, --help;
// the fixed figure; the list, and its --draw, which cannot run here.
test(
  'every module runs with its stack below its data, half of it to spare',
  { timeout: 60000 },
  async (t) => {
    const runs = [
      ...figurePrograms.flatMap((program) =>
        program === 'starred_wedge'
          ? [[program, [], 'x', 0]]
          : [
              [program, [], '5\x7f12\rx', 0],
              [program, ['12'], '', 0],
            ],
      ),
      ...figurePrograms.map((program) => [program, ['--help'], '', 0]),
      ['figures', [], '', 0],
      ['figures', ['--help'], '', 0],
      ['figures', ['--draw', '3'], '', 1],
    ];
    let most = { deepest: 0, of: '' };
    for (const [program, args, typed, status] of runs) {
      const name = [program, ...args].join(' ');
      const { stackTop, data } = layoutOf(readFileSync(join(webBin, `${program}.wasm`)));
      assert.ok(
        stackTop <= data,
        `${program}: its stack, up to ${stackTop}, over its data at ${data}`,
      );
      const run = await deepestRun(program, args, typed, stackTop);
      assert.equal(run.status, status, name);
      assert.ok(
        run.deepest <= stackTop / 2,
        `${name}: ${run.deepest} bytes of a ${stackTop}-byte stack`,
      );
      if (run.deepest > most.deepest) most = { deepest: run.deepest, of: name };
    }
    t.diagnostic(`the deepest stack: ${most.deepest} bytes (${most.of})`);
  },
);

// A stepped run's calls are kept in the program's memory and told in
// batches: where each call's bytes begin (counted in the bytes written) is
// the same whether the program is held at every call (where all it wrote
// before is written) or runs free; a hold at a call past many untold ones
// comes after them all, with the bytes up to it written; past `kept` the
// program neither tells nor holds. The figure makes more calls than the
// program's store of reports holds at once.
async function batched(program, typed, { allowed = Infinity, kept = Infinity, every = false }) {
  let written = 0;
  const chunks = [];
  const calls = [];
  const holds = [];
  const gate = {
    allowed: every ? 1 : allowed,
    kept,
    call: (line, values, at) => calls.push({ line, values: [...values], at: written + at }),
    hold: () => {
      holds.push({ call: calls.length, written, at: calls.at(-1).at });
      gate.allowed = every ? calls.length : Infinity;
      return new Promise((resolve) => setTimeout(resolve, 0));
    },
    input: () => undefined,
  };
  const status = runStepped(program, typed, gate, (bytes) => {
    chunks.push(Buffer.from(bytes));
    written += bytes.length;
  });
  assert.equal(await status, 0);
  return { calls, holds, text: Buffer.concat(chunks).toString('latin1') };
}

test('a stepped run tells its calls in batches, each where its bytes begin', async () => {
  const typed = '60\rx';
  const plain = start('number_rhombus', [], typed);
  await plain.status;
  const free = await batched('number_rhombus', typed, {});
  assert.equal(free.text, plain.text());
  assert.deepEqual(free.holds, []);
  const words = free.calls.reduce((sum, call) => sum + 3 + call.values.length, 0);
  assert.ok(words > 1 << 14, `only ${words} words of reports`);
  for (let i = 1; i < free.calls.length; i++) {
    assert.ok(free.calls[i].at >= free.calls[i - 1].at, `call ${i + 1} before the one before`);
  }

  const every = await batched('number_rhombus', typed, { every: true });
  assert.equal(every.text, plain.text());
  assert.deepEqual(every.calls, free.calls);
  assert.equal(every.holds.length, free.calls.length - 1);
  for (const { call, written, at } of every.holds) {
    assert.equal(written, at, `held at call ${call}`);
  }

  const cases = [
    { name: 'held past untold calls', options: { allowed: 2500 }, held: [2501], told: Infinity },
    { name: 'kept inside a batch', options: { kept: 1000 }, held: [], told: 1001 },
    { name: 'kept before the hold', options: { allowed: 1500, kept: 1200 }, held: [], told: 1201 },
    {
      name: 'held at the last call kept',
      options: { allowed: 1199, kept: 1200 },
      held: [1200],
      told: 1201,
    },
  ];
  for (const { name, options, held, told } of cases) {
    const run = await batched('number_rhombus', typed, options);
    assert.equal(run.text, plain.text(), name);
    assert.deepEqual(run.calls, free.calls.slice(0, told), name);
    assert.deepEqual(
      run.holds.map((hold) => hold.call),
      held,
      name,
    );
    for (const { call, written, at } of run.holds) {
      assert.equal(written, at, `${name}: held at call ${call}`);
    }
  }
});

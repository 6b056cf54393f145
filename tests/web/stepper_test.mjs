// Step mode's record and its stepping, in node, on a terminal that keeps
// what it is given: the calls kept and past them, each call's bytes, Back
// by writing the bytes again (those the screen and the scrollback show),
// the cells each call wrote, what a call wrote as a line of text.
//
//   node --test tests/web/stepper_test.mjs
import assert from 'node:assert/strict';
import { test } from 'node:test';

import { StepGate } from '../../web/step_gate.js';
import { Stepper, readable, shownBytes, spacesOf, stepSaid } from '../../web/stepper.js';

const encoder = new TextEncoder();
const decoder = new TextDecoder();

// A terminal that keeps what it is written since its last reset.
function terminal(scrollback = 0) {
  return {
    text: '',
    resets: 0,
    scrollback,
    buffer: { active: { cursorX: 0, cursorY: 1 } },
    reset() {
      this.text = '';
      this.resets += 1;
    },
    write(bytes, done) {
      this.text += decoder.decode(bytes);
      done();
    },
  };
}

// A program's run as its worker and its run give it to the stepper: the
// prompt, then for each call its report and its bytes, then the key wait;
// the gate, which the stepper drives, holds the program at a call and at
// its key wait. Each call is handed over as it is reported (the worker
// hands them over in batches, at the latest as the program is held).
function stepped(options) {
  let stepper;
  const gate = new StepGate({
    target: options.target,
    kept: options.kept ?? 3_000_000,
    mode: options.mode,
    report: (line, values) => stepper.call(line, values),
    flush: (input) => input && stepper.input(),
  });
  stepper = new Stepper({ ...options, gate });
  return { stepper, gate };
}

// `drawn`, if given, is awaited after the last call (the program drawing
// on past the calls kept). As the program's step hook does, it tells the
// calls up to one past those kept, and asks to be held at a call past
// those allowed, within those kept.
async function program({ stepper, gate }, calls, drawn = null) {
  stepper.record(encoder.encode('Rows :- 2\r\n'));
  let made = 0;
  for (const [line, values, bytes] of calls) {
    made += 1;
    // A call's report: its line, as frame/platform/web/step.hpp codes it.
    if (made <= gate.kept + 1) gate.call(line << 8, Int32Array.from(values), 0);
    if (made > gate.allowed && made <= gate.kept) {
      const held = gate.hold();
      if (held) await held;
    }
    stepper.record(encoder.encode(bytes));
  }
  await drawn;
  const waits = gate.input();
  if (waits) await waits;
  stepper.stop();
}

const calls = [
  [11, [2, 1], ' '.repeat(37)],
  [15, [2, 1, 1], '  1'],
  [21, [2, 1], '\r\n'],
  [11, [2, 2], ' '.repeat(34)],
  [15, [2, 2, 2], '  2'],
];

test('each call its line, counters and bytes; Back writes the bytes again up to the call before', async () => {
  const screen = terminal();
  const run = stepped({
    terminal: screen,
    names: {
      11: {
        counters: [
          ['n', 'int'],
          ['i', 'int'],
        ],
      },
    },
    settled: async () => {},
  });
  const { stepper } = run;
  const ran = program(run, calls);
  await stepper.show(2);
  // The program is held at the call after it (which completes call 2's
  // bytes), however long the page takes.
  await new Promise((done) => setTimeout(done, 10));
  assert.equal(stepper.trace.count, 3);
  assert.equal(screen.text, `${' '.repeat(37)}  1`);
  assert.deepEqual(stepper.marks(), { runs: [[1, 37, 40]], cursor: [40, 1] });
  await stepper.show(5);
  await ran;
  assert.equal(stepper.total, 5);
  assert.equal(readable(stepper.callOf(4).wrote), '34 spaces');
  assert.deepEqual(stepper.callOf(4).counters, [
    { name: 'n', kind: 'int', value: 2 },
    { name: 'i', kind: 'int', value: 2 },
  ]);
  assert.equal(stepper.ownerOf(38, 1), 2);
  assert.equal(stepper.ownerOf(35, 2), 5);
  await stepper.back();
  assert.equal(screen.resets, 1);
  assert.equal(screen.text, `Rows :- 2\r\n${' '.repeat(37)}  1\r\n${' '.repeat(34)}`);
  assert.equal(stepper.ownerOf(35, 2), 0);
  assert.equal(stepper.ownerOf(33, 2), 4);
});

test('past the calls kept the program runs on, the last call kept showing the rest', async () => {
  const screen = terminal();
  const run = stepped({ terminal: screen, names: {}, settled: async () => {}, kept: 3 });
  const { stepper } = run;
  const ran = program(run, calls);
  await stepper.toEnd();
  await ran;
  assert.equal(stepper.trace.full, true);
  assert.equal(stepper.total, 3);
  assert.equal(stepper.shown, 3);
  assert.equal(decoder.decode(stepper.callOf(3).wrote), `\r\n${' '.repeat(34)}  2`);
  assert.equal(screen.text, `${' '.repeat(37)}  1\r\n${' '.repeat(34)}  2`);
});

// The rows an 80-column terminal of 25 rows shows and keeps to scroll back
// to after `text` (text, CR and LF), and its cursor.
function rendered(text, scrollback) {
  const lines = [''];
  let x = 0;
  for (const c of text) {
    if (c === '\r') x = 0;
    else if (c === '\n') {
      lines.push('');
      if (lines.length > 25 + scrollback) lines.shift();
    } else {
      const line = lines.at(-1).padEnd(x);
      lines[lines.length - 1] = line.slice(0, x) + c + line.slice(x + 1);
      x += 1;
    }
  }
  return { lines, x };
}

// 60 rows of a figure: a number, a mark, a line end.
const rowCalls = Array.from({ length: 60 }, (_, i) => [
  [11, [i], String(i).padStart(3)],
  [15, [i], ' x'.repeat(1 + (i % 7))],
  [21, [i], '\r\n'],
]).flat();

// A terminal whose rows and cursor are those of the text it was written
// since its last reset (the prompt first, as the page wrote it), and which
// keeps its last write.
function screenTerminal(scrollback) {
  const screen = terminal(scrollback);
  screen.text = 'Rows :- 2\r\n';
  Object.defineProperty(screen, 'buffer', {
    get() {
      const { lines, x } = rendered(screen.text, scrollback);
      return {
        active: { cursorX: x, cursorY: Math.min(lines.length, 25) - 1, length: lines.length },
      };
    },
  });
  const write = screen.write;
  screen.write = (bytes, done) => {
    screen.last = decoder.decode(bytes);
    write.call(screen, bytes, done);
  };
  return screen;
}

test('Back writes only the rows the screen and the scrollback show: the same rows, the same owners as going on', async () => {
  const scrollback = 10;
  const screen = screenTerminal(scrollback);
  const stepping = stepped({ terminal: screen, names: {}, settled: async () => {} });
  const { stepper } = stepping;
  const run = program(stepping, rowCalls);
  await stepper.toEnd();
  await run;
  const total = stepper.total;
  // From the end of a row or from within one, back to a call.
  for (const [shown, k] of [
    [total, total - 1],
    [total - 1, 150],
    [152, 100],
    [95, 91],
    [80, 70],
    [total, 12],
    [14, 1],
  ]) {
    await stepper.show(shown);
    await stepper.show(k);
    const full = decoder.decode(stepper.trace.bytes(-1, k));
    assert.deepEqual(rendered(screen.text, scrollback), rendered(full, scrollback), `call ${k}`);
    // Far enough from the start, only those rows were written again.
    if (full.split('\r\n').length > 25 + scrollback) {
      assert.ok(screen.last.split('\r\n').length <= 26 + scrollback, `call ${k}: the rows written`);
    }
    // The cells' owners and the call's marks, as a run shown call by call has them.
    const onwardRun = stepped({ terminal: terminal(), names: {}, settled: async () => {} });
    const onward = onwardRun.stepper;
    const again = program(onwardRun, rowCalls);
    for (let call = 1; call <= k; call++) await onward.show(call);
    for (let y = 0; y < 25; y++) {
      for (let x = 0; x < 80; x++) {
        assert.equal(
          stepper.ownerOf(x, y),
          onward.ownerOf(x, y),
          `call ${k}: row ${y}, column ${x}`,
        );
      }
    }
    assert.deepEqual(stepper.marks(), onward.marks(), `call ${k}: the marks`);
    await onward.toEnd();
    await again;
  }
});

// How a program's run goes on while the page steps: [what the page does,
// the call it then shows].
const pressed = [
  ['Back straight after To the end', (stepper) => [stepper.toEnd(), stepper.back()], 14],
  [
    'Back once To the end has shown the end',
    async (stepper) => {
      await stepper.toEnd();
      await stepper.back();
    },
    14,
  ],
  [
    'Back twice after To the end',
    (stepper) => [stepper.toEnd(), stepper.back(), stepper.back()],
    13,
  ],
  ['a call past the end, then Back', (stepper) => [stepper.show(40), stepper.back()], 14],
  ['Step at the end', (stepper) => [stepper.toEnd(), stepper.step(), stepper.step()], 15],
];

for (const [what, press, expected] of pressed) {
  test(`${what}: call ${expected}, the end not known at the press`, async () => {
    const stepping = stepped({ terminal: terminal(), names: {}, settled: async () => {} });
    const { stepper } = stepping;
    let draw;
    const drawn = new Promise((done) => {
      draw = done;
    });
    const run = program(stepping, rowCalls.slice(0, 15), drawn);
    await stepper.show(3);
    const presses = Promise.all([press(stepper)].flat());
    assert.equal(stepper.total, null);
    setTimeout(draw, 10);
    await presses;
    await stepper.busy;
    assert.equal(stepper.total, 15);
    assert.equal(stepper.shown, expected);
    await stepper.toEnd();
    await run;
  });
}

test('no step past the last call kept; the key wait is not held once it is shown', async () => {
  const screen = terminal();
  const stepping = stepped({ terminal: screen, names: {}, settled: async () => {}, kept: 9 });
  const { stepper, gate } = stepping;
  let draw;
  const drawn = new Promise((done) => {
    draw = done;
  });
  const run = program(stepping, rowCalls, drawn);
  await stepper.show(8);
  const steps = [stepper.step(), stepper.step(), stepper.step()];
  setTimeout(draw, 10);
  await Promise.all(steps);
  assert.equal(stepper.shown, 9);
  assert.equal(stepper.total, 9);
  assert.equal(stepper.trace.full, true);
  // The last call kept shows the rest of the figure.
  assert.equal(
    decoder.decode(stepper.callOf(9).wrote),
    rowCalls
      .slice(8)
      .map((c) => c[2])
      .join(''),
  );
  // The key wait goes on: the program's run ends.
  await run;
  assert.equal(gate.released, true);
});

test('what a call wrote as a line of text: counted, named, quoted, or its first bytes and the rest counted', () => {
  const long = 'ab'.repeat(shownBytes);
  const cases = [
    [' '.repeat(34), '34 spaces'],
    [' ', '" "'],
    ['\r\n', 'a line end'],
    ['\r\n\r\n\n', '3 line ends'],
    ['  2', '"  2"'],
    ['', '""'],
    ['1\r\n 2', '"1\\n 2"'],
    [' '.repeat(150_000_000), '150000000 spaces'],
    [
      long,
      `${JSON.stringify(long.slice(0, shownBytes))} … and ${shownBytes.toLocaleString('en')} more bytes`,
    ],
    // The cut is not inside a character: é is two bytes.
    [
      `${'a'.repeat(shownBytes - 1)}é${'b'.repeat(5000)}`,
      `${JSON.stringify('a'.repeat(shownBytes - 1))} … and 5,002 more bytes`,
    ],
  ];
  for (const [text, expected] of cases) {
    assert.equal(readable(encoder.encode(text)), expected, JSON.stringify(text.slice(0, 20)));
  }
});

test('the blanks of what a call wrote in words, where the quoted text would lose them', () => {
  const cases = [
    ['  2', '2 spaces then 2'],
    ['    3', '4 spaces then 3'],
    [' ', 'a space'],
    [' *', 'a space then *'],
    ['* ', '* then a space'],
    ['1  2', '1 then 2 spaces then 2'],
    // Nothing lost: one blank between, none at the ends.
    ['1 2 3', null],
    ['abc', null],
    ['', null],
    // Counted or named already, or more than is quoted.
    [' '.repeat(34), null],
    ['\r\n', null],
    [' 1\r\n 2', null],
    [` ${'x'.repeat(shownBytes)}`, null],
  ];
  for (const [text, expected] of cases) {
    assert.equal(spacesOf(encoder.encode(text)), expected, JSON.stringify(text));
  }
});

test('a run stopped while held at a call: the call told and not made is not one of its calls', async () => {
  const screen = terminal();
  const stepping = stepped({ terminal: screen, names: {}, settled: async () => {}, target: 2 });
  const { stepper } = stepping;
  // Held at the report of call 4, which it has not made; never let go.
  program(stepping, calls);
  await stepper.show(2);
  assert.equal(stepper.trace.count, 4);
  stepper.stop();
  assert.equal(stepper.total, 3);
  await stepper.show(10);
  assert.equal(stepper.shown, 3);
  assert.equal(decoder.decode(stepper.callOf(3).wrote), calls[2][2]);
});

test('a run whose loops make no call: the stepper tells its end, with no call shown', async () => {
  const screen = terminal();
  const stepping = stepped({ terminal: screen, names: {}, settled: async () => {} });
  const { stepper } = stepping;
  const told = [];
  stepper.listen((shown) => told.push([shown.shown, shown.ended]));
  await program(stepping, []);
  assert.deepEqual(told, [[0, true]]);
  assert.equal(stepper.trace.count, 0);
});

// A run stepped by statements, as step.hpp reports it: a call before the
// first step says where the figure begins and is no step; each step is
// reported after its bytes. [line, kind, values, bytes before the report]:
// kind 'call' (that first call), 's' a statement, true or false a test.
const statementRun = [
  [7, 'call', [], ''],
  [9, true, [2, 1], 'HEAD\r\n'],
  [10, 's', [2, 1], '   '],
  [12, 's', [2, 1, 1], ''],
  [20, 's', [2, 1, 1], '\r\n'],
  [9, true, [2, 2], ''],
  [10, 's', [2, 2], '  '],
  [12, 's', [2, 2, 2], ''],
  [20, 's', [2, 2, 2], '\r\n'],
  [9, false, [2, 3], ''],
];
const codeOf = (line, kind) =>
  (line << 8) | (kind === 'call' ? 0 : kind === 's' ? 1 : kind ? 3 : 2);
const statementNames = {
  9: {
    counters: [
      ['n', 'int'],
      ['i', 'int'],
    ],
    steps: [
      {
        kind: 'test',
        test: 'i <= n',
        loop: 'for',
        body: [9, 21],
        counters: [
          ['n', 'int'],
          ['i', 'int'],
        ],
      },
    ],
  },
  10: {
    steps: [
      {
        kind: 'statement',
        call: true,
        counters: [
          ['n', 'int'],
          ['i', 'int'],
        ],
      },
    ],
  },
  12: {
    steps: [
      {
        kind: 'statement',
        counters: [
          ['n', 'int'],
          ['i', 'int'],
          ['j', 'int'],
        ],
      },
    ],
  },
  20: {
    steps: [
      {
        kind: 'statement',
        call: true,
        counters: [
          ['n', 'int'],
          ['i', 'int'],
          ['j', 'int'],
        ],
      },
    ],
  },
};

// As the page's run does, the bytes the stepper does not show go to the
// terminal as they come (`screen`).
async function statementProgram({ stepper, gate }, screen = terminal()) {
  const write = (text) => {
    const bytes = encoder.encode(text);
    if (!stepper.record(bytes)) screen.write(bytes, () => {});
  };
  write('Rows :- 2\r\n');
  let made = 0;
  for (const [line, kind, values, bytes] of statementRun) {
    write(bytes);
    gate.call(codeOf(line, kind), Int32Array.from(values), 0);
    if (kind === 'call') continue;
    made += 1;
    if (made > gate.allowed && made <= gate.kept) {
      const held = gate.hold();
      if (held) await held;
    }
  }
  const waits = gate.input();
  if (waits) await waits;
  stepper.stop();
}

test('stepped by statements: each step its bytes, what it is and what it changed; the prompt shown once', async () => {
  const screen = terminal();
  const run = stepped({
    terminal: screen,
    names: statementNames,
    settled: async () => {},
    mode: 'statements',
  });
  const { stepper } = run;
  const ran = statementProgram(run, screen);
  await stepper.show(1);
  // The figure's first bytes, written before the first step, are its own
  // (and written once, after the prompt).
  assert.equal(screen.text, 'Rows :- 2\r\nHEAD\r\n');
  assert.equal(readable(stepper.callOf(1).wrote), '"HEAD\\n"');
  await stepper.toEnd();
  await ran;
  assert.equal(stepper.total, 9);
  const said = [];
  for (let k = 1; k <= 9; k++) said.push(stepSaid(stepper.callOf(k)));
  assert.deepEqual(said, [
    'line 9: i <= n is true',
    'line 10: wrote 3 spaces',
    'line 12: j = 1',
    'line 20: wrote a line end',
    'line 9: i <= n is true',
    'line 10: wrote 2 spaces',
    'line 12: j = 2',
    'line 20: wrote a line end',
    'line 9: i <= n is false',
  ]);
  assert.deepEqual(
    [1, 3, 5, 7, 9].map((k) => stepper.callOf(k).changed),
    [['n', 'i'], ['j'], ['i'], ['j'], ['i']],
  );
  assert.equal(screen.text, 'Rows :- 2\r\nHEAD\r\n   \r\n  \r\n');
});

test('next pass and out of the loop: on to its test, past its test that fails, or to the last step', async () => {
  const run = stepped({
    terminal: terminal(),
    names: statementNames,
    settled: async () => {},
    mode: 'statements',
  });
  const { stepper } = run;
  const ran = statementProgram(run);
  await stepper.show(2);
  const loop = stepper.loopAround(12);
  assert.deepEqual([loop.line, loop.loop, loop.test], [9, 'for', 'i <= n']);
  assert.equal(stepper.loopAround(30), null);
  await stepper.nextPass(loop);
  assert.equal(stepper.shown, 5);
  await stepper.nextPass(loop);
  assert.equal(stepper.shown, 9);
  await stepper.show(2);
  // No step after the loop's end: the last one.
  await stepper.outOfLoop(loop);
  assert.equal(stepper.shown, 9);
  await ran;
});

test('stepped by statements past the steps kept: the program runs on, the last step kept showing the rest', async () => {
  const screen = terminal();
  const run = stepped({
    terminal: screen,
    names: statementNames,
    settled: async () => {},
    mode: 'statements',
    kept: 4,
  });
  const { stepper } = run;
  const ran = statementProgram(run, screen);
  await stepper.toEnd();
  await ran;
  assert.deepEqual([stepper.total, stepper.trace.full], [4, true]);
  // Step 4 (the first row's line end) takes every byte after step 3's.
  assert.equal(readable(stepper.callOf(4).wrote), '"\\n  \\n"');
  assert.equal(screen.text, 'Rows :- 2\r\nHEAD\r\n   \r\n  \r\n');
});

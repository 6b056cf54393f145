// Step mode's record and its stepping, in node, on a terminal that keeps
// what it is given: the calls kept and past them, each call's bytes, Back
// by writing the bytes again, the cells each call wrote.
//
//   node --test tests/web/stepper_test.mjs
import assert from 'node:assert/strict';
import { test } from 'node:test';

import { StepGate } from '../../web/step_gate.js';
import { Stepper, readable } from '../../web/stepper.js';

const encoder = new TextEncoder();
const decoder = new TextDecoder();

// A terminal that keeps what it is written since its last reset.
function terminal() {
  return {
    text: '',
    resets: 0,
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
    report: (line, values) => stepper.call(line, values),
    flush: (input) => input && stepper.input(),
  });
  stepper = new Stepper({ ...options, gate });
  return { stepper, gate };
}

async function program({ stepper, gate }, calls) {
  stepper.record(encoder.encode('Rows :- 2\r\n'));
  for (const [line, values, bytes] of calls) {
    const held = gate.call(line, Int32Array.from(values));
    if (held) await held;
    stepper.record(encoder.encode(bytes));
  }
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
      11: [
        ['n', 'int'],
        ['i', 'int'],
      ],
    },
    settled: async () => {},
  });
  const { stepper } = run;
  const ran = program(run, calls);
  await stepper.show(2);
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

// The worker's outbox (web/outbox.js), in node: a stepped run's calls are
// told before the bytes they begin in are written, sometimes long before
// (the program holds them yet); each piece posted carries the calls whose
// bytes begin within it, so that the page, which puts each call where its
// piece says, finds every call where its bytes begin, with its values.
//
//   node --test tests/web/outbox_test.mjs
import assert from 'node:assert/strict';
import { test } from 'node:test';

import { Outbox } from '../../web/outbox.js';

// Runs the steps (['write', size], ['call', at] with `at` counted from the
// next write, or ['flush', input]) and reads the pieces as the page does:
// each call's place in the whole output and its values (its number, its at).
function posted(steps) {
  const pieces = [];
  const outbox = new Outbox((message) => pieces.push(message));
  let written = 0;
  const told = [];
  for (const [kind, value] of steps) {
    if (kind === 'write') {
      outbox.write(new Uint8Array(value));
      written += value;
    } else if (kind === 'call') {
      told.push({ at: written + value, values: [told.length + 1, value] });
      outbox.call(7, Int32Array.from(told.at(-1).values), value);
    } else {
      outbox.flush(value);
    }
  }
  outbox.flush();
  const found = [];
  let from = 0;
  for (const { bytes, calls } of pieces) {
    let valueAt = 0;
    for (let i = 0; i < (calls?.lines.length ?? 0); i++) {
      assert.ok(calls.at[i] <= bytes.length, `call ${found.length + 1} past its piece`);
      assert.equal(calls.lines[i], 7);
      const values = [...calls.values.subarray(valueAt, (valueAt += calls.counts[i]))];
      found.push({ at: from + calls.at[i], values });
    }
    from += bytes.length;
  }
  assert.equal(from, written);
  return { told, found, pieces };
}

// A row of a figure as the program writes it: calls told, then their bytes
// in blocks of 1024 (the first posted at once, the page being idle).
const row = (calls, each) => [
  ...Array.from({ length: calls }, (_, i) => ['call', i * each]),
  ...Array.from({ length: Math.ceil((calls * each) / 1024) }, (_, i) => [
    'write',
    Math.min(1024, calls * each - i * 1024),
  ]),
];

const cases = [
  ['calls told ahead of the blocks their bytes are in', [...row(40, 100), ...row(3, 7)], 2],
  [
    'a call where nothing more is written',
    [
      ['write', 5],
      ['call', 0],
      ['flush', true],
    ],
    1,
  ],
  [
    'calls told with no bytes between',
    [
      ['call', 0],
      ['call', 0],
      ['write', 3],
      ['call', 0],
    ],
    1,
  ],
  ['more calls than a piece takes', [...row(70_000, 1), ...row(70_000, 2)], 3],
];

for (const [name, steps, least] of cases) {
  test(name, () => {
    const { told, found, pieces } = posted(steps);
    assert.deepEqual(found, told);
    assert.ok(pieces.filter((piece) => piece.calls).length >= least, `${pieces.length} pieces`);
  });
}

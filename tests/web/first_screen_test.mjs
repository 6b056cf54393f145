// The page's first screen (web/first_screen.js): what of a program's first
// output it draws, where it stops and leaves the rest to the terminal
// widget, and the keys it gives the program as the widget would.
//
//   node --test tests/web/first_screen_test.mjs
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import { dirname, join } from 'node:path';
import { test } from 'node:test';
import { fileURLToPath } from 'node:url';
import { runInNewContext } from 'node:vm';

// The page runs it as a script of its own, which leaves what it defines on
// the window.
const file = join(dirname(fileURLToPath(import.meta.url)), '..', '..', 'web', 'first_screen.js');
const window = {};
runInNewContext(readFileSync(file, 'utf8'), { window });
const { ScreenText, dataOf } = window.figuresFirstScreen;

const bytes = (text) => Uint8Array.from(text, (c) => c.charCodeAt(0));
const clear = '\x1b[25m\x1b[2J\x1b[H';

// The pieces written in turn; the lines expected (trailing blanks not
// seen), the cursor, and whether the screen still follows the output.
// prettier-ignore
const cases = [
  { name: 'a prompt', pieces: [`${clear}Rows :- `], lines: ['Rows :-'], cursor: [8, 0], understood: true },
  { name: 'a control sequence split between pieces', pieces: ['\x1b[2', '5m\x1b', '[2J\x1b[H', 'Rows'], lines: ['Rows'], cursor: [4, 0], understood: true },
  { name: 'CR LF, and LF alone keeps the column', pieces: [`${clear}ab\r\ncd\nef`], lines: ['ab', 'cd', '  ef'], cursor: [4, 2], understood: true },
  { name: 'the screen cleared over text, the cursor home', pieces: ['old\r\ntext', '\x1b[2J\x1b[1;1Hnew'], lines: ['new'], cursor: [3, 0], understood: true },
  { name: 'a reset of attributes', pieces: ['\x1b[m\x1b[0;25mplain'], lines: ['plain'], cursor: [5, 0], understood: true },
  { name: 'a full last row keeps the cursor on it', pieces: ['x'.repeat(80)], lines: ['x'.repeat(80)], cursor: [80, 0], understood: true },
  { name: 'a colour', pieces: ['ab\x1b[31mred'], lines: ['ab'], cursor: [2, 0], understood: false },
  { name: 'the echo of Backspace', pieces: ['Rows :- 4', '\b \b'], lines: ['Rows :- 4'], cursor: [9, 0], understood: false },
  { name: 'a byte past ASCII', pieces: ['a\xc3\xa9'], lines: ['a'], cursor: [1, 0], understood: false },
  { name: 'a line past column 80 (the widget wraps it)', pieces: ['x'.repeat(81)], lines: ['x'.repeat(80)], cursor: [80, 0], understood: false },
  { name: 'a line feed on the last row (the widget scrolls)', pieces: ['\n'.repeat(24), 'last\r\n'], lines: [...Array(24).fill(''), 'last'], cursor: [0, 24], understood: false },
  { name: 'a cursor move elsewhere', pieces: ['ab\x1b[5;5Hc'], lines: ['ab'], cursor: [2, 0], understood: false },
  { name: 'an erase of part of the screen', pieces: ['ab\x1b[Jc'], lines: ['ab'], cursor: [2, 0], understood: false },
  { name: 'an escape that is not a control sequence', pieces: ['ab\x1b(Bc'], lines: ['ab'], cursor: [2, 0], understood: false },
  { name: 'nothing drawn after what is not understood', pieces: ['ab\x07', 'cd\r\nef'], lines: ['ab'], cursor: [2, 0], understood: false },
];

for (const c of cases) {
  test(`the first screen: ${c.name}`, () => {
    const text = new ScreenText();
    let understood;
    for (const piece of c.pieces) understood = text.write(bytes(piece));
    assert.equal(understood, c.understood);
    assert.equal(text.understood, c.understood);
    const lines = Array.from(text.lines, (line) => line.replace(/ +$/, ''));
    const wanted = [...c.lines, ...Array(25 - c.lines.length).fill('')];
    assert.deepEqual(lines, wanted);
    assert.ok(
      text.lines.every((line) => line.length === 80),
      'a line is not 80 columns',
    );
    assert.deepEqual([text.x, text.y], c.cursor);
  });
}

// The key event's fields; the data the widget gives the program for it
// (null: the first screen leaves the key to the browser).
// prettier-ignore
const keys = [
  [{ key: '7' }, '7'],
  [{ key: 'A', shiftKey: true }, 'A'],
  [{ key: ' ' }, ' '],
  [{ key: 'Enter' }, '\r'],
  [{ key: 'Backspace' }, '\x7f'],
  [{ key: 'Escape' }, '\x1b'],
  [{ key: 'c', ctrlKey: true }, '\x03'],
  [{ key: 'ArrowUp' }, '\x1b[A'],
  [{ key: 'ArrowLeft' }, '\x1b[D'],
  [{ key: 'End' }, '\x1b[F'],
  [{ key: 'F1' }, '\x1bOP'],
  [{ key: 'F5' }, '\x1b[15~'],
  [{ key: 'F12' }, '\x1b[24~'],
  [{ key: 'Tab' }, null],
  [{ key: 'ArrowUp', shiftKey: true }, null],
  [{ key: 'x', altKey: true }, null],
  [{ key: 'v', metaKey: true }, null],
  [{ key: '1', ctrlKey: true }, null],
  [{ key: 'Shift', shiftKey: true }, null],
  [{ key: 'a', isComposing: true }, null],
];

test('the first screen gives the keys as the widget does', () => {
  for (const [fields, data] of keys) {
    const event = {
      ctrlKey: false,
      shiftKey: false,
      altKey: false,
      metaKey: false,
      isComposing: false,
      ...fields,
    };
    assert.equal(dataOf(event), data, JSON.stringify(fields));
  }
});

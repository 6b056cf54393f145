// The edit's screen against the original program's: the 80x25 cells of
// each, the ones that differ, and their marks on the page's terminal.
import { columns, rows } from '../screen.js';

// The characters of the screen a terminal (xterm.js) shows, one string of
// 80 a row.
export function cellsOf(terminal) {
  const buffer = terminal.buffer.active;
  const screen = [];
  for (let y = 0; y < rows; y++) {
    const line = buffer.getLine(buffer.viewportY + y);
    let text = '';
    for (let x = 0; x < columns; x++) text += line?.getCell(x)?.getChars() || ' ';
    screen.push(text);
  }
  return screen;
}

// The cells that differ between two screens (cellsOf's), as runs of cells
// [y, from x, to x], and how many cells they hold.
export function differences(edited, original) {
  const runs = [];
  let count = 0;
  for (let y = 0; y < rows; y++) {
    let from = -1;
    for (let x = 0; x <= columns; x++) {
      const differs = x < columns && edited[y][x] !== original[y][x];
      if (differs) {
        count += 1;
        if (from < 0) from = x;
      } else if (from >= 0) {
        runs.push([y, from, x]);
        from = -1;
      }
    }
  }
  return { runs, count };
}

// The marks of the cells that differ, over the terminal's screen.
export class Marks {
  #terminal;
  #layer = null;

  constructor(terminal) {
    this.#terminal = terminal;
  }

  show(runs) {
    this.clear();
    const screen = this.#terminal.element?.querySelector('.xterm-screen');
    if (!screen || runs.length === 0) return;
    const layer = document.createElement('div');
    layer.className = 'edit-marks';
    layer.setAttribute('aria-hidden', 'true');
    for (const [y, from, to] of runs) {
      const mark = document.createElement('div');
      mark.className = 'edit-mark';
      Object.assign(mark.style, {
        left: `${(from * 100) / columns}%`,
        top: `${(y * 100) / rows}%`,
        width: `${((to - from) * 100) / columns}%`,
        height: `${100 / rows}%`,
      });
      layer.append(mark);
    }
    screen.append(layer);
    this.#layer = layer;
  }

  clear() {
    this.#layer?.remove();
    this.#layer = null;
  }
}

// A screen (cellsOf's) as bytes that draw it on a cleared terminal.
export function drawing(screen) {
  const lines = screen.map((line) => line.replace(/ +$/, ''));
  return new TextEncoder().encode(`\x1b[H\x1b[2J${lines.join('\r\n')}`);
}

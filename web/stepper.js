// Step mode: a figure's run one console call at a time. The program's own
// module reports each call of its loops before it makes it (its line and the
// counters in scope, frame/platform/web/step.hpp, through its worker's gate,
// web/step_gate.js); the trace kept here is that report and the bytes the
// program wrote, nothing modelled. The program is kept one call ahead of what is
// shown, so that the bytes of the call shown are complete; going back
// writes the run's bytes again, up to that call, on a reset terminal.
import { columns, rows } from './screen.js';
import { Trace } from './trace.js';

// The calls kept of one run: past it the program runs on unstepped, and
// the page says so.
export const callsKept = 3_000_000;

const decoder = new TextDecoder();

// What a call wrote, readable: a run of blanks counted, a line end named,
// anything else quoted.
export function readable(bytes) {
  const text = decoder.decode(bytes).replaceAll('\r\n', '\n');
  if (text.length > 1 && /^ +$/.test(text)) return `${text.length} spaces`;
  if (/^\n+$/.test(text)) return text.length === 1 ? 'a line end' : `${text.length} line ends`;
  return JSON.stringify(text);
}

// The counters of a call as "i = 3, j = -2": a char counter as its letter.
export function countersText(counters) {
  return counters
    .map(({ name, kind, value }) =>
      kind === 'char' && value >= 32 && value < 127
        ? `${name} = '${String.fromCharCode(value)}'`
        : `${name} = ${value}`,
    )
    .join(', ');
}

// Which call last wrote each cell of the screen, and where the cursor is,
// as the call's bytes move it (text, CR, LF; the console wraps at column 80
// with a line end of its own).
class Cells {
  constructor(x, y) {
    this.owner = new Int32Array(columns * rows);
    this.x = x;
    this.y = y;
    this.runs = []; // the last call's cells: [y, from x, to x] each
  }

  write(bytes, call) {
    this.runs = [];
    let run = null;
    for (const byte of bytes) {
      if (byte === 13) {
        this.x = 0;
        run = null;
      } else if (byte === 10) {
        this.lineFeed();
        run = null;
      } else if (byte >= 32 && (byte < 0x80 || byte >= 0xc0)) {
        if (this.x >= columns) {
          this.x = 0;
          this.lineFeed();
          run = null;
        }
        this.owner[this.y * columns + this.x] = call;
        if (run === null) {
          run = [this.y, this.x, this.x + 1];
          this.runs.push(run);
        } else {
          run[2] = this.x + 1;
        }
        this.x += 1;
      }
    }
  }

  lineFeed() {
    if (this.y < rows - 1) {
      this.y += 1;
      return;
    }
    this.owner.copyWithin(0, columns);
    this.owner.fill(0, (rows - 1) * columns);
    for (const run of this.runs) run[0] -= 1;
    this.runs = this.runs.filter((run) => run[0] >= 0);
  }
}

export class Stepper {
  // `terminal` the run's, `names` the counters each line reports
  // (bin/NAME.steps.json), `target` the call to stop after first,
  // `gate` lets the program run on (`runTo(k)`: to the call after k) and
  // go on to its key wait (`goOn()`); `settled()` resolves once the
  // terminal shows what the page gave it; `changed(stepper)` is called once
  // a call is shown; `kept` the calls kept.
  constructor({ terminal, names, target = 1, gate, settled, changed, kept = callsKept }) {
    this.terminal = terminal;
    this.names = names;
    this.trace = new Trace(kept);
    this.target = Math.max(1, target);
    this.gate = gate;
    this.shown = 0;
    this.settled = settled;
    // Those told once a call is shown (listen()).
    this.listeners = new Set(changed ? [changed] : []);
    this.changed = () => {
      for (const listener of this.listeners) listener(this);
    };
    this.cells = null;
    this.start = null; // the cursor at the first call
    this.atEnd = null; // lets its key wait go on
    this.arrived = null; // wakes a show waiting for the program
    this.ended = false; // the program has ended or been stopped
    this.closed = false; // another run has the terminal: nothing more is shown
    this.busy = Promise.resolve();
    this.timing = null; // how long the last call shown took to show, in ms
  }

  // Calls `listener(stepper)` once a call is shown; returns what stops it.
  listen(listener) {
    this.listeners.add(listener);
    return () => this.listeners.delete(listener);
  }

  // The program's side, as its run (web/run.js) hands it over.

  // Every block the program writes, in order; true once the stepper shows
  // them (from the first call on), false while the page does.
  record(bytes) {
    this.trace.append(bytes);
    return this.trace.count > 0;
  }

  // A call the program reports: the program itself is held in its worker
  // (web/step_gate.js), as far as `gate` was told it may run.
  call(line, values) {
    const first = this.trace.count === 0;
    if (!this.trace.call(line, values)) return; // past the calls kept
    this.wake();
    if (first) {
      this.firstCall = performance.now();
      this.show(this.target); // the first call shown, once the program is past it
    }
  }

  // The program waits for keys after its calls: the drawing is over, and
  // its key wait goes on once the last call is shown.
  input() {
    if (this.trace.count === 0 || this.ended) return;
    if (this.trace.end === null) {
      this.trace.finish();
      this.wake();
    }
    if (this.shown >= this.trace.count) this.gate.goOn();
    else this.atEnd = () => this.gate.goOn();
  }

  // The program has ended (or was stopped): it makes no more calls.
  stop() {
    this.ended = true;
    if (this.trace.end === null && this.trace.count > 0) this.trace.finish();
    this.wake();
  }

  // Another run took the terminal: the program is ended and a show waiting
  // for it writes nothing.
  close() {
    this.closed = true;
    this.stop();
  }

  wake() {
    const arrived = this.arrived;
    this.arrived = null;
    arrived?.();
  }

  // The page's side.

  get total() {
    return this.trace.end === null ? null : this.trace.count;
  }

  // Shows the screen after call k (clamped to the calls there are); settles
  // once it is shown.
  show(k) {
    this.wanted = Math.max(1, Math.min(k, this.total ?? Infinity));
    this.busy = this.busy.then(() => this.go(k));
    return this.busy;
  }

  // One call on or back from the last one asked for (keys pressed quickly
  // each count).
  step() {
    return this.show((this.wanted ?? this.shown) + 1);
  }

  back() {
    return this.show((this.wanted ?? this.shown) - 1);
  }

  toEnd() {
    return this.show(Infinity);
  }

  async go(k) {
    const began = performance.now();
    k = Math.max(1, k);
    if (this.total !== null) k = Math.min(k, this.total);
    this.target = k;
    // The program runs on to the call after k (or its end).
    while (!this.available(k)) {
      const arrived = new Promise((resolve) => {
        this.arrived = resolve;
      });
      this.gate.runTo(k);
      await arrived;
      if (this.total !== null) k = Math.min(k, this.total);
      this.target = k;
    }
    if (this.closed || this.trace.count === 0) return;
    if (this.cells === null) {
      await this.settled();
      if (this.closed) return;
      const buffer = this.terminal.buffer.active;
      this.start = [buffer.cursorX, buffer.cursorY];
      this.cells = new Cells(...this.start);
    }
    if (k !== this.shown) {
      let from = this.shown;
      if (k < this.shown) {
        this.terminal.reset();
        this.cells = new Cells(...this.start);
        from = 0;
      }
      const bytes = this.trace.bytes(from === 0 && k < this.shown ? -1 : from, k);
      for (let call = from + 1; call <= k; call++) this.cells.write(this.trace.written(call), call);
      await new Promise((done) => this.terminal.write(bytes, done));
      this.shown = k;
    }
    this.timing = performance.now() - began;
    this.firstShown ??= performance.now() - this.firstCall;
    if (this.shown >= (this.total ?? Infinity)) {
      const atEnd = this.atEnd;
      this.atEnd = null;
      atEnd?.();
    }
    this.changed?.(this);
  }

  available(k) {
    return this.ended || this.trace.end !== null || this.trace.count > k || this.trace.full;
  }

  // Call k (from 1) as the page shows it: its line, its counters with their
  // names, and what it wrote.
  callOf(k) {
    const line = this.trace.line(k);
    const values = this.trace.values(k);
    const names = this.names[line] ?? [];
    return {
      number: k,
      line,
      counters: names.map(([name, kind], i) => ({ name, kind, value: values[i] })),
      wrote: this.trace.written(k),
    };
  }

  // The call that wrote the cell at column x, row y of the screen (0 if none
  // since the stepper took over).
  ownerOf(x, y) {
    return this.cells ? this.cells.owner[y * columns + x] : 0;
  }

  // The cells the call shown wrote, and the cursor after it.
  marks() {
    if (!this.cells) return { runs: [], cursor: null };
    return { runs: this.cells.runs, cursor: [Math.min(this.cells.x, columns - 1), this.cells.y] };
  }

  // Every cell on the screen the calls of `line` wrote, as runs.
  cellsOfLine(line) {
    const runs = [];
    if (!this.cells) return runs;
    for (let y = 0; y < rows; y++) {
      let run = null;
      for (let x = 0; x < columns; x++) {
        const call = this.cells.owner[y * columns + x];
        if (call > 0 && this.trace.line(call) === line) {
          if (run === null) {
            run = [y, x, x + 1];
            runs.push(run);
          } else run[2] = x + 1;
        } else run = null;
      }
    }
    return runs;
  }
}

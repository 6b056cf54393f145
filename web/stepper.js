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

// A show on from the call shown writes the calls' bytes on; one further
// than these writes the screen again, which costs the same at any call.
const onwardCalls = 10_000;
// A seek (Next pass, Out of the loop) lets the program run on this many
// steps at a time while it looks.
const seekCalls = 4096;
const onwardBytes = 64 * 1024;
const decoder = new TextDecoder();

// What a call wrote, readable: a run of blanks counted, a line end named,
// anything else quoted; past `shownBytes` only the first of them are
// quoted and the rest counted, so that the last call kept, which carries
// the rest of a large figure, stays a line of text.
export const shownBytes = 200;

export function readable(bytes) {
  if (bytes.length > 1 && bytes.every((byte) => byte === 32)) return `${bytes.length} spaces`;
  const ends = lineEnds(bytes);
  if (ends > 0) return ends === 1 ? 'a line end' : `${ends} line ends`;
  if (bytes.length <= shownBytes) return JSON.stringify(decoded(bytes));
  let cut = shownBytes;
  while (cut > 0 && (bytes[cut] & 0xc0) === 0x80) cut -= 1; // not inside a character
  const more = (bytes.length - cut).toLocaleString('en');
  return `${JSON.stringify(decoded(bytes.subarray(0, cut)))} … and ${more} more bytes`;
}

const decoded = (bytes) => decoder.decode(bytes).replaceAll('\r\n', '\n');

// The blanks of what a call wrote said in words ("2 spaces then 2"), where
// the quoted text alone would lose them: on a screen, and to a screen
// reader, blanks at its ends and runs of them do not show. null where
// nothing would be lost (or readable() counts or names it all).
export function spacesOf(bytes) {
  if (bytes.length > shownBytes || lineEnds(bytes) > 0) return null;
  const text = decoded(bytes);
  if (text === '' || /^ {2,}$/.test(text) || text.includes('\n')) return null;
  if (!/^ | $| {2}/.test(text)) return null;
  return text
    .split(/( +)/)
    .filter((part) => part !== '')
    .map((part) => {
      if (part[0] !== ' ') return part;
      return part.length === 1 ? 'a space' : `${part.length} spaces`;
    })
    .join(' then ');
}

// How many line ends (CR LF or LF) the bytes are, 0 if they are anything else.
function lineEnds(bytes) {
  let ends = 0;
  for (let i = 0; i < bytes.length; i++) {
    if (bytes[i] === 13 && bytes[i + 1] === 10) i += 1;
    else if (bytes[i] !== 10) return 0;
    ends += 1;
  }
  return ends;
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

// What a step did, as the page says it: "line 13: k <= 2 * i - 1 is false",
// "line 10: wrote 37 spaces", "line 16: j = -1" (the counters it changed).
export function stepSaid(call) {
  const at = `line ${call.line}`;
  if (call.kind === 'test') return `${at}: ${call.test} is ${call.outcome}`;
  if (call.console) return `${at}: wrote ${readable(call.wrote)}`;
  const changed = call.counters.filter(({ name }) => call.changed.includes(name));
  return `${at}: ${changed.length > 0 ? countersText(changed) : 'no counter changed'}`;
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
  // `terminal` the run's, `names` each line's steps and the counters they
  // report (bin/NAME.steps.json), `target` the call to stop after first,
  // `gate` lets the program run on (`runTo(k)`: to the call after k) and
  // go on to its key wait (`goOn()`); `settled()` resolves once the
  // terminal shows what the page gave it; `changed(stepper)` is called once
  // a call is shown; `kept` the calls kept; `mode` what a step is. In
  // either mode a "call" below is a step.
  constructor({
    terminal,
    names,
    target = 1,
    gate,
    settled,
    changed,
    kept = callsKept,
    mode = 'calls',
  }) {
    this.terminal = terminal;
    this.names = names;
    this.mode = mode; // 'calls': a step a console call; 'statements': a statement or a test
    this.trace = new Trace(kept, { after: mode === 'statements' });
    this.target = Math.max(1, target); // the call asked for last: the program runs on past it
    this.asked = target; // the call asked for first (a link's)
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
    return this.trace.count > 0 || this.trace.reportedAt !== null;
  }

  // A call the program reports: the program itself is held in its worker
  // (web/step_gate.js), as far as `gate` was told it may run.
  call(line, values) {
    const first = this.trace.count === 0;
    if (!this.trace.call(line, values)) return; // past the calls kept
    this.wake();
    if (first) this.show(this.target); // the first call shown, once the program is past it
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
    if (this.trace.end === null) {
      // Stopped while drawing: the calls told and not made (the program is
      // held before a call, its report first) never happened.
      const trace = this.trace;
      while (trace.count > this.shown && !trace.full && trace.written(trace.count).length === 0) {
        trace.drop();
      }
      if (trace.count > 0) trace.finish();
    }
    this.wake();
    if (this.trace.count === 0) this.changed(); // a run with no call to show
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

  // Shows the screen after call k (from 1, and no further than the last
  // call); settles once it is shown.
  show(k) {
    return this.queue(() => k);
  }

  // One call on or back from the last one asked for, once the shows asked
  // for before it are done (keys pressed quickly each count; Back after To
  // the end goes from the last call, whenever that is known).
  step() {
    return this.queue(() => this.target + 1);
  }

  back() {
    return this.queue(() => this.target - 1);
  }

  toEnd() {
    return this.show(Infinity);
  }

  // A statement-stepped run's loops (from bin/NAME.steps.json), each as its
  // test: { line, code (its report's, without the outcome), loop ('for',
  // 'while', 'do'), test, body ([first line, last line]) }, in the order of
  // their lines.
  loops() {
    const loops = [];
    for (const [line, entry] of Object.entries(this.names)) {
      (entry.steps ?? []).forEach((step, slot) => {
        if (step.kind === 'test' && step.loop) {
          const code = (Number(line) << 8) | (slot << 2);
          loops.push({
            line: Number(line),
            code,
            loop: step.loop,
            test: step.test,
            body: step.body,
          });
        }
      });
    }
    return loops.sort((a, b) => a.line - b.line);
  }

  // The innermost loop whose lines hold `line` (null if none).
  loopAround(line) {
    let found = null;
    for (const loop of this.loops()) {
      const [first, last] = loop.body;
      if (
        first <= line &&
        line <= last &&
        (!found || last - first < found.body[1] - found.body[0])
      ) {
        found = loop;
      }
    }
    return found;
  }

  // Whether step k is `loop`'s test.
  testOf(k, loop) {
    const code = this.trace.code(k);
    return (code & 2) !== 0 && (code & ~3) === loop.code;
  }

  // On to the loop's next test; out of the loop: to the step after its
  // test fails. Either goes to the last step if the run gets there first.
  nextPass(loop) {
    return this.seek((k) => this.testOf(k, loop));
  }

  outOfLoop(loop) {
    return this.seek(
      (k) => k > 1 && this.testOf(k - 1, loop) && (this.trace.code(k - 1) & 1) === 0,
    );
  }

  // The first step after the one asked for last that is `found(k)`, as far
  // as the program has to run for it, once the shows asked for before are
  // done.
  seek(found) {
    this.busy = this.busy.then(async () => {
      let k = this.target + 1;
      for (;;) {
        for (; k < this.trace.count; k++) {
          if (found(k)) return this.go(k);
        }
        if (this.total !== null || this.trace.full || this.ended || this.closed) {
          if (k === this.trace.count && found(k)) return this.go(k);
          return this.go(Infinity);
        }
        const arrived = new Promise((resolve) => {
          this.arrived = resolve;
        });
        this.gate.runTo(this.trace.count + seekCalls);
        await arrived;
      }
    });
    return this.busy;
  }

  queue(which) {
    this.busy = this.busy.then(() => this.go(which()));
    return this.busy;
  }

  async go(k) {
    k = this.reachable(k);
    this.target = k;
    // The program runs on to the call after k (or its end).
    while (!this.available(k)) {
      const arrived = new Promise((resolve) => {
        this.arrived = resolve;
      });
      this.gate.runTo(k);
      await arrived;
      k = this.reachable(k);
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
      let from = this.trace.endOf(this.shown);
      const end = this.trace.endOf(k);
      if (k > this.shown && k - this.shown <= onwardCalls && end - from <= onwardBytes) {
        for (let call = this.shown + 1; call <= k; call++) {
          this.cells.write(this.trace.written(call), call);
        }
      } else {
        from = this.rewritten(k);
        // With its cursor on the screen's last row, the terminal takes the
        // rows written again after the line end before them, which scrolls
        // every row it had away: quicker than a reset, after which it makes
        // each row anew.
        if (from > 0 && this.terminal.buffer.active.cursorY === rows - 1) from -= 2;
        else this.terminal.reset();
      }
      const bytes = this.trace.log.subarray(from, end);
      await new Promise((done) => this.terminal.write(bytes, done));
      this.shown = k;
    }
    if (this.shown >= (this.total ?? Infinity)) {
      const atEnd = this.atEnd;
      this.atEnd = null;
      atEnd?.();
    }
    this.changed?.(this);
  }

  // k as a call there is or will be: from 1, and no further than the last
  // call, or the last call kept once the calls kept are used up.
  reachable(k) {
    const last = this.total ?? (this.trace.full ? this.trace.count : Infinity);
    return Math.max(1, Math.min(k, last));
  }

  // Whether call k's bytes are complete: the program has made the call
  // after it, or made its last (the last call kept takes the bytes written
  // up to the end).
  available(k) {
    return this.ended || this.trace.end !== null || this.trace.count > k;
  }

  // Where to write the screen after call k again from, at the start of a
  // line: the rows the screen and the scrollback hold (or the run's first
  // byte, when it has fewer), so that going back or far on costs the same
  // at any call. The cells' owners are followed over the screen's rows.
  rewritten(k) {
    const trace = this.trace;
    const end = trace.endOf(k);
    const figure = trace.endOf(0);
    const top = trace.lineStart(end, rows, figure);
    if (top === null) {
      this.cells = new Cells(...this.start);
      this.follow(figure, k);
    } else {
      this.cells = new Cells(0, 0);
      this.follow(top, k);
    }
    const scrollback = this.terminal.scrollback ?? 0;
    return trace.lineStart(end, rows + scrollback, figure) ?? 0;
  }

  // The cells written from byte `from` of the log to the end of call k.
  follow(from, k) {
    const trace = this.trace;
    for (let call = trace.callAt(from); call <= k; call++) {
      const bytes = trace.written(call);
      const skipped = Math.max(0, from - trace.endOf(call - 1));
      this.cells.write(bytes.subarray(Math.min(skipped, bytes.length)), call);
    }
  }

  // Step k (from 1) as the page shows it: its line, its counters with
  // their names, what it wrote, what it is (`kind`: 'call', 'statement' or
  // 'test'), a test's text and outcome, the loop it tests if any (`loop`:
  // 'for', 'while' or 'do'; `body`: its first and last lines), and the
  // names of the counters that changed at it (those not shown at the step
  // before, or with another value there).
  callOf(k) {
    const code = this.trace.code(k);
    const line = code >> 8;
    const kind = code & 3;
    const step = this.stepOf(code);
    const names = this.countersOf(code);
    const values = this.trace.values(k);
    const counters = names.map(([name, type], i) => ({ name, kind: type, value: values[i] }));
    const call = {
      number: k,
      line,
      counters,
      wrote: this.trace.written(k),
      kind: kind === 0 ? 'call' : kind === 1 ? 'statement' : 'test',
      test: kind >= 2 ? (step?.test ?? null) : null,
      outcome: kind >= 2 ? kind === 3 : null,
      loop: kind >= 2 ? (step?.loop ?? null) : null,
      body: kind >= 2 ? (step?.body ?? null) : null,
      console: kind === 0 || step?.call === true,
      changed: [],
    };
    const before = new Map();
    if (k > 1) {
      const values = this.trace.values(k - 1);
      this.countersOf(this.trace.code(k - 1)).forEach(([name], i) => before.set(name, values[i]));
    }
    call.changed = counters
      .filter(({ name, value }) => !before.has(name) || before.get(name) !== value)
      .map(({ name }) => name);
    return call;
  }

  // The entry of bin/NAME.steps.json of a report's step (a statement's or
  // a test's; null for a call), and the counters it reports.
  stepOf(code) {
    return (code & 3) === 0 ? null : (this.names[code >> 8]?.steps?.[(code >> 2) & 63] ?? null);
  }

  countersOf(code) {
    return (this.stepOf(code) ?? this.names[code >> 8])?.counters ?? [];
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

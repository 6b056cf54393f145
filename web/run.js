// One run of a program on the page's terminal: its keyboard, its output on
// the way to the terminal, and the abort signal that ends it. The page
// keeps one current run; a new one replaces it.
import { Output } from './output.js';
import { Keyboard, runProgram } from './runtime.js';
import { Stepper } from './stepper.js';

// After the end, keys are not yet a wish to run again: a key pressed twice,
// or Enter typed on after the key that ended the wait, would wipe the
// figure the moment it is drawn.
const settleMs = 500;

// The terminal's cursor keys in a stepped run: right on, left back, End to
// the end.
const stepKeys = { '\x1b[C': 'step', '\x1b[D': 'back', '\x1b[F': 'toEnd', '\x1b[4~': 'toEnd' };

export class Run {
  #terminal;
  #stopper = new AbortController();
  #current = true;
  #onChange;
  #endedAt = 0;
  #step;

  // `module` is called for the program's compiled module (a promise);
  // `typed` is pushed to the keyboard before the program reads, as if typed
  // ahead; `note` says why the run is not what was asked (a rejected row
  // count) for as long as it lasts. `onChange(run)` is called whenever
  // `state` or `keyWait` changes, `onOutput(bytes)` with every chunk the
  // program writes, `onRowCount(rows)` with the row count it read.
  // `step`, for a run in step mode (web/stepper.js): `names()` the counters
  // each line reports (a promise), `target` the call to stop after first,
  // `onStep(run)` called once a call is shown.
  constructor({
    terminal,
    name,
    module,
    typed = '',
    note = '',
    onChange,
    onOutput,
    onRowCount,
    step = null,
  }) {
    this.#terminal = terminal;
    this.#onChange = onChange;
    this.#step = step;
    this.name = name;
    this.note = note;
    this.module = module;
    this.onOutput = onOutput;
    this.onRowCount = onRowCount;
    this.keyboard = new Keyboard();
    if (typed) this.keyboard.push(typed);
    this.output = new Output(terminal);
    this.state = 'starting'; // then running, then ended or failed
    this.keyWait = false; // the program waits for the key that ends it
    this.status = null; // the exit status, once ended
    this.error = null; // why it could not run, once failed
    this.rows = null; // the row count the program read
    this.stepper = null; // a stepped run's, once it runs
  }

  // Whether the page still shows this run: a replaced run's program is
  // ended and what it still writes goes nowhere.
  get current() {
    return this.#current;
  }

  get live() {
    return this.state === 'starting' || this.state === 'running';
  }

  // Ended, and long enough ago that Enter is a deliberate wish to run again.
  get settled() {
    return !this.live && performance.now() - this.#endedAt >= settleMs;
  }

  // While a stepped figure is not yet at its end its key wait is not due:
  // a key typed is a step's action (its name, '' for none), not the
  // program's; null when the keys are the program's or the page's.
  stepKey(data) {
    const stepper = this.stepper;
    if (!this.live || !stepper || stepper.trace.count === 0) return null;
    if (stepper.shown === stepper.total) return null;
    return stepKeys[data] ?? '';
  }

  // The keys typed on the terminal: the program's while it runs; false
  // once it has ended (the page takes them then).
  take(data) {
    if (!this.live) return false;
    this.keyboard.push(data);
    return true;
  }

  // Ends the program as the interrupt key does on a terminal: the runtime
  // ends it (status 130) and the screen keeps what it drew; a stepped run
  // held at a call ends there.
  stop() {
    this.#stopper.abort();
  }

  // Another run takes the page; this one's program ends, also where it is
  // held at a call.
  replace() {
    this.#current = false;
    this.#stopper.abort();
    this.output.close();
    this.stepper?.close();
  }

  // Runs the program on a cleared terminal; resolves with its exit status
  // once the terminal has shown all it wrote (null if the run was replaced
  // first), or rejects with why it could not run.
  async start() {
    // The last run's pieces still in the terminal's hands go first: its
    // writes are in order, so an empty one's callback comes after them.
    await new Promise((done) => this.#terminal.write('', done));
    if (!this.#current) return null;
    this.#terminal.reset();
    let status;
    try {
      if (this.#step) await this.#makeStepper();
      if (!this.#current) return null;
      this.#change({ state: 'running' });
      status = await runProgram({
        module: await this.module(),
        args: [this.name],
        keyboard: this.keyboard,
        signal: this.#stopper.signal,
        write: (bytes) => this.#write(bytes),
        onKeyWait: (waiting) => this.#current && this.#change({ keyWait: waiting }),
        onRowCount: (rows) => {
          this.rows = rows;
          if (this.#current) this.onRowCount?.(rows);
        },
        step: this.stepper ?? undefined,
      });
    } catch (error) {
      this.stepper?.stop();
      await this.output.drained();
      this.#end({ state: 'failed', error });
      throw error;
    }
    this.stepper?.stop();
    await this.output.drained();
    this.#end({ state: 'ended', status });
    return this.#current ? status : null;
  }

  async #makeStepper() {
    const { names, target, onStep } = this.#step;
    this.stepper = new Stepper({
      terminal: this.#terminal,
      names: await names(),
      target,
      settled: () => this.output.drained(),
      changed: () => {
        if (this.#current) onStep?.(this);
      },
    });
  }

  #write(bytes) {
    if (!this.#current) return undefined;
    this.onOutput?.(bytes);
    if (this.stepper?.record(bytes)) return undefined; // the stepper shows it
    return this.output.write(bytes);
  }

  // The one place a run ends.
  #end(outcome) {
    this.#endedAt = performance.now();
    this.#change({ ...outcome, keyWait: false });
  }

  #change(fields) {
    Object.assign(this, fields);
    if (this.#current) this.#onChange?.(this);
  }
}

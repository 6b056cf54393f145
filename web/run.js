// One run of a program on the page's terminal: its keyboard, its output on
// the way to the terminal, and the abort signal that ends it. The page
// keeps one current run; a new one replaces it.
import { Output } from './output.js';
import { Keyboard, runProgram } from './runtime.js';

// After the end, keys are not yet a wish to run again: a key pressed twice,
// or Enter typed on after the key that ended the wait, would wipe the
// figure the moment it is drawn.
const settleMs = 500;

export class Run {
  #terminal;
  #stopper = new AbortController();
  #current = true;
  #onChange;
  #endedAt = 0;

  // `module` is called for the program's compiled module (a promise);
  // `typed` is pushed to the keyboard before the program reads, as if typed
  // ahead; `note` says why the run is not what was asked (a rejected row
  // count) for as long as it lasts. `onChange(run)` is called whenever
  // `state` or `keyWait` changes, `onOutput(bytes)` with every chunk the
  // program writes, `onRowCount(rows)` with the row count it read.
  constructor({ terminal, name, module, typed = '', note = '', onChange, onOutput, onRowCount }) {
    this.#terminal = terminal;
    this.#onChange = onChange;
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

  // The keys typed on the terminal: the program's while it runs; false
  // once it has ended (the page takes them then).
  take(data) {
    if (!this.live) return false;
    this.keyboard.push(data);
    return true;
  }

  // Ends the program as the interrupt key does on a terminal: the runtime
  // ends it (status 130) and the screen keeps what it drew.
  stop() {
    this.#stopper.abort();
  }

  replace() {
    this.#current = false;
    this.#stopper.abort();
    this.output.close();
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
    this.#change({ state: 'running' });
    let status;
    try {
      status = await runProgram({
        module: await this.module(),
        args: [this.name],
        keyboard: this.keyboard,
        signal: this.#stopper.signal,
        write: (bytes) => this.#write(bytes),
        onKeyWait: (waiting) => this.#current && this.#change({ keyWait: waiting }),
        onRowCount: (rows) => this.#current && this.onRowCount?.(rows),
      });
    } catch (error) {
      await this.output.drained();
      this.#end({ state: 'failed', error });
      throw error;
    }
    await this.output.drained();
    this.#end({ state: 'ended', status });
    return this.#current ? status : null;
  }

  #write(bytes) {
    if (!this.#current) return undefined;
    this.onOutput?.(bytes);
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

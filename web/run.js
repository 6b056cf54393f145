// One run of a program on the page's screen: its program in a worker
// (web/worker.js), the keys typed on the way to it, its output on the way
// to the screen, and Stop. The page keeps one current run; a new one
// replaces it.
import { Output } from './output.js';
import { Stepper, callsKept } from './stepper.js';

// After the end, keys are not yet a wish to run again: a key pressed twice,
// or Enter typed on after the key that ended the wait, would wipe the
// figure the moment it is drawn.
const settleMs = 500;

// How long a program has to answer Stop (or the interrupt key) before its
// worker is ended: a program busy in a loop that never waits takes no
// message.
const stopMs = 100;

// The status of a run Stop ended, as a shell gives it for SIGINT.
const interrupted = 130;

// The workers the runs take: one that has ended its run is kept for the
// next; one that had to be ended is not.
export class Workers {
  #idle = [];

  constructor(started = null) {
    if (started) this.#idle.push(started);
  }

  take() {
    return (
      this.#idle.pop() ?? new Worker(new URL('worker.js', import.meta.url), { type: 'module' })
    );
  }

  give(worker) {
    worker.onmessage = null;
    worker.onerror = null;
    this.#idle.push(worker);
  }
}

export class Run {
  #screen;
  #workers;
  #worker = null;
  #typed;
  #current = true;
  #stopping = false;
  #stopTimer;
  #finish = null;
  #onChange;
  #endedAt = 0;
  #step;
  #taken;

  // `screen` the page's (web/screen.js), `workers` where the program's
  // worker comes from; `module()` the program's compiled module (a
  // promise); `typed` is given to the program before it reads, as if typed
  // ahead; `note` says why the run is not what was asked (a rejected row
  // count) for as long as it lasts. `onChange(run)` is called whenever
  // `state` or `keyWait` changes, `onOutput(bytes)` with every piece the
  // program writes, `onRowCount(rows)` with the row count it read.
  // `step`, for a run in step mode (web/stepper.js): `names()` the counters
  // each line reports (a promise), `target` the call to stop after first,
  // `mode` what a step is ('calls' or 'statements'), `onStep(run)` called
  // once a call is shown. `taken`: the run the page's first bytes started
  // (web/early.js's take()), which this one takes over.
  constructor({
    screen,
    workers,
    name,
    module,
    typed = '',
    note = '',
    onChange,
    onOutput,
    onRowCount,
    step = null,
    taken = null,
  }) {
    this.#taken = taken;
    this.#screen = screen;
    this.#workers = workers;
    this.#typed = typed;
    this.#onChange = onChange;
    this.#step = step;
    this.name = name;
    this.note = note;
    this.module = module;
    this.onOutput = onOutput;
    this.onRowCount = onRowCount;
    this.output = new Output(screen, (bytes) => this.#post({ type: 'shown', bytes }));
    this.state = 'starting'; // then running, then ended or failed
    this.keyWait = false; // the program waits for the key that ends it
    this.status = null; // the exit status, once ended
    this.error = null; // why it could not run, once failed
    this.rows = null; // the row count the program read
    this.endedBy = null; // 'Stop' or 'Ctrl-C' once either was asked to end it
    this.stepper = null; // a stepped run's, once it runs
  }

  // Whether the page still shows this run: a replaced run's program is
  // ended and what it still writes goes nowhere.
  get current() {
    return this.#current;
  }

  // How it ended, in words, its status after them: "ended by Stop (status
  // 130)", "ended (status 0)"; null while it runs.
  get ending() {
    if (this.state !== 'ended') return null;
    const by = this.status === interrupted && this.endedBy ? ` by ${this.endedBy}` : '';
    return `ended${by} (status ${this.status})`;
  }

  get live() {
    return this.state === 'starting' || this.state === 'running';
  }

  // Ended, and long enough ago that Enter is a deliberate wish to run again.
  get settled() {
    return !this.live && performance.now() - this.#endedAt >= settleMs;
  }

  // The keys typed on the terminal: the program's while it runs; false
  // once it has ended (the page takes them then). The interrupt key outside
  // the key wait is a Stop the program itself takes.
  take(data) {
    if (!this.live) return false;
    if (this.#worker) this.#post({ type: 'keys', text: data });
    else this.#typed += data;
    if (data.includes('\x03') && !this.keyWait) {
      this.endedBy ??= 'Ctrl-C';
      this.#watch();
    }
    return true;
  }

  // Ends the program as the interrupt key does on a terminal (status 130),
  // in whatever state it is; the screen keeps what it drew.
  stop() {
    if (!this.live) return;
    this.endedBy ??= 'Stop';
    this.#stopping = true;
    this.#post({ type: 'stop' });
    this.#watch();
  }

  // Another run takes the page; this one's program ends, also where it is
  // held at a call.
  replace() {
    this.#current = false;
    this.stop();
    this.output.close();
    this.stepper?.close();
  }

  // Runs the program on a cleared screen; resolves with its exit status
  // once the terminal has shown all it wrote (null if the run was replaced
  // first), or rejects with why it could not run.
  async start() {
    // The last run's pieces still in the terminal's hands go first.
    await this.#screen.settled();
    if (!this.#current) return null;
    this.#screen.reset();
    let status;
    try {
      if (this.#step) await this.#makeStepper();
      const module = await this.module();
      if (!this.#current) return null;
      this.#change({ state: 'running' });
      status = this.#stopping ? interrupted : await this.#run(module);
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
    const { names, target, onStep, mode } = this.#step;
    this.stepper = new Stepper({
      terminal: this.#screen,
      names: await names(),
      target,
      mode,
      gate: {
        runTo: (call) => this.#post({ type: 'run to', call }),
        goOn: () => this.#post({ type: 'go on' }),
      },
      settled: () => this.output.drained(),
    });
    this.stepper.listen(() => {
      if (this.#current) onStep?.(this);
    });
  }

  // The program in a worker, to its end; a run taken over goes on where it
  // is, what its program sent so far taken as if it came now.
  #run(module) {
    const taken = this.#taken;
    const worker = taken?.worker ?? this.#workers.take();
    this.#worker = worker;
    return new Promise((resolve, reject) => {
      this.#finish = (outcome) => {
        clearTimeout(this.#stopTimer);
        this.#finish = null;
        this.#worker = null;
        if (outcome.worker === 'kept') this.#workers.give(worker);
        else worker.terminate();
        if (outcome.error) reject(outcome.error);
        else resolve(outcome.status);
      };
      worker.onmessage = ({ data }) => this.#message(data);
      worker.onerror = (event) => {
        event.preventDefault();
        this.#finish?.({ error: new Error(event.message || 'its worker did not start') });
      };
      if (taken?.failed) {
        this.#finish({ error: new Error(taken.failed) });
      } else if (taken?.started) {
        for (const data of taken.messages) this.#message(data);
        if (this.#typed !== '') this.#post({ type: 'keys', text: this.#typed });
      } else {
        const step = this.stepper
          ? { target: this.stepper.target, kept: callsKept, mode: this.stepper.mode }
          : null;
        const typed = (taken?.typed ?? '') + this.#typed;
        worker.postMessage({ type: 'start', module, args: [this.name], typed, step });
      }
      if (this.#stopping) this.stop();
    });
  }

  #message(data) {
    if (data.type === 'output') this.#piece(data);
    else if (data.type === 'key mode') this.#change({ keyWait: data.raw });
    else if (data.type === 'row count') {
      this.rows = data.rows;
      if (this.#current) this.onRowCount?.(data.rows);
    } else if (data.type === 'exit') this.#finish?.({ status: data.status, worker: 'kept' });
    else if (data.type === 'failed') {
      this.#finish?.({ error: new Error(data.message), worker: 'kept' });
    }
  }

  // A piece of output: its bytes, and in a stepped run the calls made
  // among them, in the order they came.
  #piece({ bytes, calls, input }) {
    if (!this.#current) return;
    let taken = 0; // bytes the stepper shows, not the output
    const write = (part) => {
      this.onOutput?.(part);
      if (this.stepper?.record(part)) taken += part.length;
      else this.output.write(part);
    };
    if (calls) {
      const { lines, at, counts, values } = calls;
      let from = 0;
      let valueAt = 0;
      for (let i = 0; i < lines.length; i++) {
        if (at[i] > from) write(bytes.subarray(from, at[i]));
        from = at[i];
        this.stepper.call(lines[i], values.subarray(valueAt, (valueAt += counts[i])));
      }
      if (bytes.length > from) write(bytes.subarray(from));
    } else if (bytes.length > 0) {
      write(bytes);
    }
    if (taken > 0) this.#post({ type: 'shown', bytes: taken });
    if (input) this.stepper?.input();
  }

  // The program has stopMs to end; then its worker is ended and so
  // is the run, as the interrupt ends it.
  #watch() {
    if (!this.#worker || this.#stopTimer !== undefined) return;
    this.#stopTimer = setTimeout(() => this.#finish?.({ status: interrupted }), stopMs);
  }

  #post(message) {
    this.#worker?.postMessage(message);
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

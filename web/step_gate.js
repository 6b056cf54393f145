// How far a stepped run's program may go (web/stepper.js decides, on the
// page): it runs on to the call after the one asked for and is held at
// the next, so that the bytes of the call asked for are complete; and its
// first wait for keys after the calls is held until the page lets it go on
// (the last call shown). The program itself keeps to `allowed` and `kept`
// (web/driver.js); `report(line, values, at)` is told of each call kept (and
// of the first past them, so the page knows there were more); `flush(input)`
// hands over what the page has not been told yet, as the program is held
// (input: at its wait for keys).
export class StepGate {
  #wake = null;
  #atInput = false; // the hold is the wait for keys'

  // `mode`: 'calls' (a step a console call) or 'statements' (a step a
  // statement and a test); the program's reports are of that kind, and
  // each counts as a call here.
  constructor({ target = 1, kept, report, flush, mode = 'calls' }) {
    this.mode = mode;
    this.allowed = Math.max(1, target) + 1; // the calls it may make unheld
    this.kept = kept;
    this.report = report;
    this.flush = flush;
    this.calls = 0;
    this.released = false; // the wait for keys let go on
  }

  // A report (`code` its first word, frame/platform/web/step.hpp): stepped
  // by statements, a call's says where the figure begins and is no step.
  call(code, values, at) {
    if (this.mode !== 'statements' || (code & 3) !== 0) this.calls += 1;
    this.report(code, values, at);
  }

  // The program is at a call past those allowed.
  hold() {
    if (this.calls > this.kept || this.calls <= this.allowed) return undefined;
    return this.#hold(false);
  }

  input() {
    if (this.calls === 0 || this.released) return undefined;
    return this.#hold(true);
  }

  // The page's side: the program may run on to the call after `k`.
  runTo(k) {
    this.allowed = k + 1;
    if (!this.#atInput && this.calls <= this.allowed) this.#release();
  }

  // The page's side: the wait for keys may go on.
  goOn() {
    this.released = true;
    if (this.#atInput) this.#release();
  }

  #hold(input) {
    this.#atInput = input;
    const held = new Promise((resolve) => {
      this.#wake = resolve;
    });
    this.flush(input);
    return held;
  }

  #release() {
    const wake = this.#wake;
    this.#wake = null;
    wake?.();
  }
}

// Step mode as one object the page turns on and off, shaped like a
// terminal addon (activate(terminal), dispose()): it owns the panel
// (web/step_panel.js), the keys that step in the terminal, the call a link
// asks for (&step=K) and the address kept a link to the call shown. A
// stepped run makes its stepper (web/stepper.js) as runOf() says; the
// panel listens to it.
import { StepPanel } from './step_panel.js';

// The terminal's cursor keys in a stepped run: right on, left back, End to
// the end.
const stepKeys = { '\x1b[C': 'step', '\x1b[D': 'back', '\x1b[F': 'toEnd', '\x1b[4~': 'toEnd' };

// The address names the call shown once the steps pause this long (a
// browser refuses a flood of changes while Play runs).
const linkDelayMs = 150;

export class StepMode {
  #places;
  #names;
  #link;
  #toggled;
  #panel = null;
  #target = 1; // the call the next stepped run stops after first
  #linkTimer;

  // `container`, `counters` and `source` the panel's places (see
  // StepPanel); `names(name)` the counters each line of a figure reports (a
  // promise); `link(name, rows, step, steps)` sets the address (`steps`
  // what a step is); `toggled()` when
  // the user turns step mode on or off.
  constructor({ container, counters, source, names, link, toggled }) {
    this.#places = { container, counters, source };
    this.#names = names;
    this.#link = link;
    this.#toggled = toggled;
  }

  activate(terminal) {
    this.#panel = new StepPanel({ ...this.#places, terminal, toggled: () => this.#toggled() });
  }

  dispose() {
    clearTimeout(this.#linkTimer);
    this.#panel?.dispose();
    this.#panel = null;
  }

  get on() {
    return this.#panel.mode.checked;
  }

  // What a step is: 'calls' or 'statements' (the panel's choice).
  get granularity() {
    return this.#panel.granularity.value;
  }

  // The link's &step=K (and &steps=statements): on, and the next stepped
  // run stops after step K of that kind.
  openAt(k, granularity = 'calls') {
    this.#panel.mode.checked = true;
    this.#panel.granularity.value = granularity;
    this.#target = k;
  }

  // How a run of `name` is stepped (web/run.js's `step`), or null for a
  // plain run.
  runOf(name) {
    if (!this.on || name === 'figures') return null;
    const target = this.#target;
    this.#target = 1;
    const mode = this.granularity;
    return {
      names: () => this.#names(name),
      target,
      mode,
      // The address a link to the call shown, once the steps pause.
      onStep: (run) => {
        clearTimeout(this.#linkTimer);
        this.#linkTimer = setTimeout(() => {
          if (run.current) this.#link(run.name, run.rows, run.stepper.shown, mode);
        }, linkDelayMs);
      },
    };
  }

  // The run the page shows: the panel on its stepper (null: none).
  show(run) {
    if (this.#panel.stepper !== run.stepper) this.#panel.attach(run.stepper);
  }

  // A key typed in the terminal: true when it was a step's. While a stepped
  // figure is not yet at its end its key wait is not due, so every key is
  // taken then (those that are no step's do nothing).
  takeKey(run, data) {
    const stepper = run?.stepper;
    if (!run?.live || !stepper || stepper.trace.count === 0) return false;
    if (stepper.shown === stepper.total) return false;
    const action = stepKeys[data];
    if (action) this.#panel.act(() => stepper[action]());
    return true;
  }
}

// Step mode as one object the page turns on and off, shaped like a
// terminal addon (activate(terminal), dispose()): it owns the panel
// (web/step_panel.js), the keys that step in the terminal, the call a link
// asks for (&step=K), the address kept a link to the call shown, and the
// trace table (web/trace_table.js). A stepped run makes its stepper
// (web/stepper.js) as runOf() says; the panel and the table listen to it.
import { StepPanel } from './step_panel.js';
import { TraceTable } from './trace_table.js';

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
  #table = null;
  #target = 1; // the call the next stepped run stops after first
  #linkTimer;
  #run = null; // the run the page shows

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
    this.#panel = new StepPanel({
      ...this.#places,
      terminal,
      toggled: () => this.#toggled(),
      // The key the program's key wait takes, as a key typed would give it.
      endWait: () => this.#run?.take(' '),
    });
    const { container, source } = this.#places;
    this.#table = new TraceTable({ container, source, pause: () => this.#panel.pause() });
  }

  dispose() {
    clearTimeout(this.#linkTimer);
    this.#table?.dispose();
    this.#table = null;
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
          if (run.current && run.stepper.shown > 0) {
            this.#link(run.name, run.rows, run.stepper.shown, mode);
          }
        }, linkDelayMs);
      },
    };
  }

  // The run the page shows: the panel and the table on its stepper (null: none).
  show(run) {
    this.#run = run;
    if (this.#panel.stepper !== run.stepper) this.#panel.attach(run.stepper);
    this.#panel.runState(run);
    this.#table.attach(run);
  }

  // A key typed in the terminal: true when step mode took it. The step
  // keys always step, also at the last call; the interrupt key is the
  // program's, as on a terminal. Before the last call the key wait is not
  // due, so the other keys do nothing; at it, they are the key it waits for.
  takeKey(run, data) {
    const stepper = run?.stepper;
    if (!stepper || stepper.trace.count === 0) return false;
    const action = stepKeys[data];
    // Once the program has ended its calls are still there to step through.
    if (action && (run.live || stepper.shown > 0)) {
      this.#panel.act(() => stepper[action]());
      return true;
    }
    if (!run.live || data.includes('\x03')) return false;
    return stepper.shown !== stepper.total;
  }
}

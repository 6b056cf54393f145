// Step mode's trace table: one row per step up to the one shown (its
// number, its line, each counter's value, what happened), the outer loop's
// passes set apart, the values changed at a step marked, and the whole
// trace of the run as a CSV file. Only a window of rows is on the page, the
// last ones up to the step shown, so that a run of millions of steps steps
// as quickly as a short one. Everything comes from the stepper's steps
// (callOf), as the program reported them.
import { countersText, readable } from './stepper.js';

// The rows on the page at most: those up to the step shown.
export const windowRows = 200;

// The rows of the CSV made at a time, between which the page answers.
const chunkRows = 10_000;

// The counters of a figure as the table's columns: every name its line
// table gives (bin/NAME.steps.json, line by line), in the order they first
// appear, each with its kind.
export function columnsOf(names) {
  const columns = new Map();
  for (const entry of Object.values(names ?? {})) {
    for (const [name, kind] of Array.isArray(entry) ? entry : (entry?.counters ?? [])) {
      if (!columns.has(name)) columns.set(name, kind);
    }
  }
  return [...columns].map(([name, kind]) => ({ name, kind }));
}

// The outermost loops of a figure's source (one string a line): those of
// the least indent, each with its line (from 1) and its counter, the first
// of `counters` its header names (`for (int i = 1; i <= n; ++i)`: i).
export function outerLoops(lines, counters) {
  const loops = [];
  let least = Infinity;
  for (const [i, text] of lines.entries()) {
    const found = /^(\s*)(?:(?:for|while)\s*\((.*)|do\b)/.exec(text);
    if (!found) continue;
    const indent = found[1].length;
    const counter = (found[2] ?? '').match(/[A-Za-z_]\w*/g)?.find((w) => counters.includes(w));
    if (indent < least) loops.length = 0;
    if (indent <= least) {
      least = indent;
      loops.push({ line: i + 1, counter: counter ?? null });
    }
  }
  return loops;
}

// The names of the counters that changed at `step`: the ones the program
// says, else those whose value differs from the step before's or that came
// into scope at it (all of them at the first step).
export function changedAt(step, before) {
  if (Array.isArray(step.changed)) return new Set(step.changed);
  const was = new Map((before?.counters ?? []).map(({ name, value }) => [name, value]));
  return new Set(
    step.counters.filter(({ name, value }) => was.get(name) !== value).map(({ name }) => name),
  );
}

// Whether `step` begins a pass of an outermost loop: its test, where the
// steps are statements; else a step at which its counter takes a new value
// or comes into scope.
export function startsPass(step, before, loops) {
  if (step.kind === 'test') return loops.some((loop) => loop.line === step.line);
  return loops.some(({ counter }) => {
    if (counter === null) return false;
    const now = step.counters.find(({ name }) => name === counter);
    const was = before?.counters.find(({ name }) => name === counter);
    return now !== undefined && (was === undefined || was.value !== now.value);
  });
}

// What happened at a step, as the panel says it: a test's outcome, what a
// call wrote, or the values a statement gave.
export function happened(step, changed) {
  if (step.kind === 'test') {
    const test = step.test ?? `the test at line ${step.line}`;
    return `${test} is ${step.outcome ? 'true' : 'false'}`;
  }
  if (step.kind === 'statement') {
    const set = step.counters.filter(({ name }) => changed.has(name));
    return set.length > 0 ? countersText(set) : 'no counter changed';
  }
  return `wrote ${readable(step.wrote)}`;
}

const printable = (value) => value >= 32 && value < 127;

// A counter's value in a cell of the table: a char counter as its letter.
function cellText({ kind, value }) {
  return kind === 'char' && printable(value) ? `'${String.fromCharCode(value)}'` : `${value}`;
}

// A field of a CSV record: quoted where it holds a comma, a quote or a line
// end (or when asked), its quotes doubled.
export function csvField(text, quoted = false) {
  return quoted || /[",\r\n]/.test(text) ? `"${text.replaceAll('"', '""')}"` : text;
}

// The CSV's header and its records, in parts of `rows` records each (line
// ends CR LF): the step, its line, each counter (a number, a char counter
// as its character, quoted; blank where it is not in scope) and what
// happened. `stepAt(k)` gives step k of `count`.
export function* csvParts(stepAt, count, columns, rows = chunkRows) {
  let part = `${['step', 'line', ...columns.map(({ name }) => name), 'what happened']
    .map((field) => csvField(field))
    .join(',')}\r\n`;
  let before = null;
  for (let k = 1; k <= count; k++) {
    const step = stepAt(k);
    const values = new Map(step.counters.map(({ name, value }) => [name, value]));
    const fields = [String(k), String(step.line)];
    for (const { name, kind } of columns) {
      const value = values.get(name);
      if (value === undefined) fields.push('');
      else if (kind === 'char' && printable(value)) {
        fields.push(csvField(String.fromCharCode(value), true));
      } else fields.push(String(value));
    }
    fields.push(csvField(happened(step, changedAt(step, before))));
    part += `${fields.join(',')}\r\n`;
    before = step;
    if (k % rows === 0) {
      yield part;
      part = '';
    }
  }
  if (part !== '') yield part;
}

// The file a run's trace is saved as.
export const csvName = (name, rows) => `${name}${rows === null ? '' : `-${rows}`}-trace.csv`;

// Lets the page answer between the parts of a long task.
const nextTask = () =>
  new Promise((resolve) => {
    const channel = new MessageChannel();
    channel.port1.onmessage = () => {
      channel.port1.close();
      resolve();
    };
    channel.port2.postMessage(null);
  });

function make(tag, properties = {}, ...children) {
  const node = Object.assign(document.createElement(tag), properties);
  node.append(...children);
  return node;
}

export class TraceTable {
  // `container` the step panel's place, `source` the source pane (one
  // span.line a line, where the outer loops are found), `pause()` stops
  // Play before a row or the CSV moves the run. The table shows the steps
  // of the run attach() gives it, as its stepper shows them.
  constructor({ container, source, pause }) {
    this.source = source;
    this.pause = pause;
    this.run = null;
    this.unlisten = null;
    this.url = null; // the last CSV's, until the next
    this.making = null; // the CSV being made: { cancelled }
    this.download = make('button', { type: 'button', textContent: 'Download CSV' });
    this.download.addEventListener('click', () => this.saveCsv());
    this.count = make('p', { className: 'trace-count' });
    this.head = make('thead');
    this.table = make('table', {}, make('caption', { textContent: 'Trace' }), this.head);
    this.scroller = make('div', { className: 'trace-scroll' }, this.table);
    this.node = make(
      'section',
      { className: 'trace', hidden: true },
      make('div', { className: 'trace-bar' }, this.download, this.count),
      this.scroller,
    );
    this.node.setAttribute('aria-label', 'Trace of the steps');
    this.table.addEventListener('click', (event) => {
      const row = event.target.closest?.('tr[data-step]');
      if (row) this.goTo(Number(row.dataset.step));
    });
    this.table.addEventListener('keydown', (event) => this.key(event));
    container.append(this.node);
    this.clear();
  }

  dispose() {
    this.attach(null);
    this.node.remove();
  }

  // A stepped run (its name, rows and stepper), or null: none.
  attach(run) {
    if (run?.stepper === this.run?.stepper && run) return;
    this.unlisten?.();
    if (this.making) this.making.cancelled = true;
    this.making = null;
    if (this.url) URL.revokeObjectURL(this.url);
    this.url = null;
    this.run = run?.stepper ? run : null;
    this.node.hidden = this.run === null;
    this.download.textContent = 'Download CSV';
    this.download.disabled = true;
    this.columns = [];
    this.loops = null;
    this.clear();
    this.head.replaceChildren();
    if (!this.run) return;
    const stepper = this.run.stepper;
    this.columns = columnsOf(stepper.names);
    this.head.append(
      make(
        'tr',
        {},
        ...['Step', 'Line', ...this.columns.map(({ name }) => name), 'What happened'].map(
          (text) => {
            const cell = make('th', { textContent: text });
            cell.setAttribute('scope', 'col');
            return cell;
          },
        ),
      ),
    );
    this.unlisten = stepper.listen(() => this.render());
    if (stepper.shown > 0) this.render();
  }

  // No rows on the page.
  clear() {
    for (const group of this.table.querySelectorAll('tbody')) group.remove();
    this.from = 1;
    this.to = 0; // the rows on the page: steps from..to
    this.current = null;
    this.count.textContent = this.run ? 'Waiting for the first step.' : '';
  }

  // The outer loops, once the source is on the page.
  loopsNow() {
    if (this.loops === null) {
      const lines = [...this.source.querySelectorAll('.line')].map((line) => line.textContent);
      if (lines.length > 0) {
        this.loops = outerLoops(
          lines,
          this.columns.map(({ name }) => name),
        );
      }
    }
    return this.loops ?? [];
  }

  // The rows up to the step shown, as few changed as may be: a step on or
  // back adds or takes one at each end.
  render() {
    const stepper = this.run?.stepper;
    if (!stepper || stepper.shown === 0) return;
    const hadLoops = this.loops !== null;
    this.loopsNow();
    const to = stepper.shown;
    const from = Math.max(1, to - windowRows + 1);
    if (this.to === 0 || from > this.to || to < this.from || (!hadLoops && this.loops !== null)) {
      this.clear();
      this.from = from;
      this.to = from - 1;
    }
    while (this.to > to) this.takeLast();
    while (this.from < from) this.takeFirst();
    while (this.from > from) this.addFirst();
    while (this.to < to) this.addLast();
    this.download.disabled = this.making !== null;
    this.mark(to);
    const steps = `Steps ${from.toLocaleString('en')} to ${to.toLocaleString('en')}`;
    this.count.textContent =
      `${steps}${from > 1 ? ` (the last ${windowRows})` : ''} up to the one shown; ` +
      'the CSV has every step of the run.';
  }

  row(k) {
    const stepper = this.run.stepper;
    const step = stepper.callOf(k);
    const before = k > 1 ? stepper.callOf(k - 1) : null;
    const changed = changedAt(step, before);
    const values = new Map(step.counters.map((counter) => [counter.name, counter]));
    const number = make('th', { textContent: String(k) });
    number.setAttribute('scope', 'row');
    const cells = this.columns.map(({ name }) => {
      const counter = values.get(name);
      if (!counter) return make('td');
      if (!changed.has(name)) return make('td', { textContent: cellText(counter) });
      return make(
        'td',
        { className: 'changed' },
        cellText(counter),
        make('span', { className: 'visually-hidden', textContent: ' (changed)' }),
      );
    });
    const row = make(
      'tr',
      { tabIndex: -1 },
      number,
      make('td', { textContent: String(step.line) }),
      ...cells,
      make('td', { className: 'trace-what', textContent: happened(step, changed) }),
    );
    row.dataset.step = String(k);
    const pass = startsPass(step, before, this.loopsNow());
    if (pass) row.classList.add('trace-pass');
    return { row, pass };
  }

  // A group of rows (one pass of the outer loop, or the part of one on the page).
  group(pass) {
    const group = make('tbody');
    if (pass) group.className = 'trace-pass';
    return group;
  }

  addLast() {
    const { row, pass } = this.row((this.to += 1));
    let group = this.table.tBodies[this.table.tBodies.length - 1];
    if (!group || pass) group = this.table.appendChild(this.group(pass));
    group.append(row);
  }

  addFirst() {
    const { row, pass } = this.row((this.from -= 1));
    let group = this.table.tBodies[0];
    if (!group || group.rows[0].classList.contains('trace-pass')) {
      group = this.table.insertBefore(this.group(pass), group ?? null);
    } else if (pass) group.className = 'trace-pass';
    group.prepend(row);
  }

  takeLast() {
    const group = this.table.tBodies[this.table.tBodies.length - 1];
    group.lastElementChild.remove();
    if (group.rows.length === 0) group.remove();
    this.to -= 1;
  }

  takeFirst() {
    const group = this.table.tBodies[0];
    group.firstElementChild.remove();
    if (group.rows.length === 0) group.remove();
    else if (!group.rows[0].classList.contains('trace-pass')) group.className = '';
    this.from += 1;
  }

  // Step k's row marked the current one, and scrolled into the table's
  // own view (the page itself never scrolls for it).
  mark(k) {
    if (this.current?.dataset.step !== String(k) || !this.current.isConnected) {
      if (this.current) {
        this.current.removeAttribute('aria-current');
        this.current.tabIndex = -1;
      }
      this.current = this.table.querySelector(`tr[data-step="${k}"]`);
      this.current.setAttribute('aria-current', 'step');
      this.current.tabIndex = 0;
    }
    const box = this.scroller.getBoundingClientRect();
    const row = this.current.getBoundingClientRect();
    const head = this.head.getBoundingClientRect().height;
    if (row.top < box.top + head) this.scroller.scrollTop -= box.top + head - row.top;
    else if (row.bottom > box.bottom) this.scroller.scrollTop += row.bottom - box.bottom;
  }

  goTo(k) {
    const stepper = this.run?.stepper;
    if (!stepper) return;
    this.pause();
    stepper.show(k);
  }

  // On a focused row: Enter goes to its step, the arrow keys to the rows
  // above and below it.
  key(event) {
    const row = event.target.closest?.('tr[data-step]');
    if (!row) return;
    if (event.key === 'Enter' || event.key === ' ') {
      event.preventDefault();
      this.goTo(Number(row.dataset.step));
      return;
    }
    const near = { ArrowUp: -1, ArrowDown: 1 }[event.key];
    if (!near) return;
    event.preventDefault();
    const k = Number(row.dataset.step) + near;
    this.table.querySelector(`tr[data-step="${k}"]`)?.focus();
  }

  // The whole trace of the run as a file: the program runs on to its end
  // first (the step shown stays the one shown), then the rows are made a
  // part at a time, the page answering between them.
  async saveCsv() {
    const run = this.run;
    if (!run || this.making) return;
    const making = { cancelled: false };
    this.making = making;
    this.download.disabled = true;
    const label = (text) => {
      if (this.making === making) this.download.textContent = text;
    };
    try {
      const stepper = run.stepper;
      if (stepper.total === null) {
        label('Running to the end…');
        this.pause();
        const shown = stepper.shown;
        await stepper.toEnd();
        await stepper.show(shown);
      }
      const count = stepper.trace.count;
      const blobs = [];
      let done = 0;
      for (const part of csvParts((k) => stepper.callOf(k), count, this.columns)) {
        blobs.push(new Blob([part]));
        done = Math.min(count, done + chunkRows);
        if (making.cancelled) return;
        if (done < count) {
          label(`Making the CSV… ${Math.floor((done / count) * 100)}%`);
          await nextTask();
          if (making.cancelled) return;
        }
      }
      const blob = new Blob(blobs, { type: 'text/csv' });
      if (this.url) URL.revokeObjectURL(this.url);
      this.url = URL.createObjectURL(blob);
      const link = make('a', { href: this.url, download: csvName(run.name, run.rows) });
      link.hidden = true;
      this.node.append(link);
      link.click();
      link.remove();
    } finally {
      if (this.making === making) {
        this.making = null;
        this.download.textContent = 'Download CSV';
        this.download.disabled = false;
      }
    }
  }
}

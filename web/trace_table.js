// Step mode's trace table: one row per step up to the one shown (its
// number, its line, each counter's value, what happened), the outer loop's
// passes set apart, the values changed at a step marked, and the whole
// trace of the run as a CSV file. The table scrolls over the last steps up
// to the one shown, and only the rows in its view are on the page, so that
// a run of millions of steps steps as quickly as a short one. Everything
// comes from the stepper's steps (callOf), as the program reported them.
import { countersText, readable, spacesOf } from './stepper.js';

// The steps the table scrolls over at most: the last ones up to the step
// shown. Only those in its view (and a few either side) are on the page.
export const windowRows = 10_000;
const spareRows = 8;

// The rows of the CSV made at a time, between which the page answers.
const chunkRows = 10_000;

// The counters of a figure as the table's columns: every name its line
// table gives (bin/NAME.steps.json, line by line, a line's own and then its
// steps'), in the order they first appear, each with its kind.
export function columnsOf(names) {
  const columns = new Map();
  for (const entry of Object.values(names ?? {})) {
    const lists = Array.isArray(entry)
      ? [entry]
      : [entry?.counters ?? [], ...(entry?.steps ?? []).map((step) => step.counters ?? [])];
    for (const [name, kind] of lists.flat()) {
      if (!columns.has(name)) columns.set(name, kind);
    }
  }
  return [...columns].map(([name, kind]) => ({ name, kind }));
}

// The first of `counters` a loop's header or test names (`i <= n`: i).
const counterIn = (text, counters) =>
  text.match(/[A-Za-z_]\w*/g)?.find((word) => counters.includes(word)) ?? null;

// The outermost loops the line table names (its tests' loops and the lines
// of their bodies): those in no other's body, each with its line (its
// test's) and its counter; null when the table names no loop.
export function loopsOf(names, counters) {
  const loops = [];
  for (const [line, entry] of Object.entries(names ?? {})) {
    for (const step of Array.isArray(entry) ? [] : (entry?.steps ?? [])) {
      if (step.kind === 'test' && step.loop && Array.isArray(step.body)) {
        loops.push({
          line: Number(line),
          body: step.body,
          counter: counterIn(step.test ?? '', counters),
        });
      }
    }
  }
  if (loops.length === 0) return null;
  const inside = ({ body: [first, last] }, other) =>
    other.body[0] <= first && last <= other.body[1];
  return loops
    .filter((loop) => !loops.some((other) => other !== loop && inside(loop, other)))
    .map(({ line, counter }) => ({ line, counter }));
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
    if (indent < least) loops.length = 0;
    if (indent <= least) {
      least = indent;
      loops.push({ line: i + 1, counter: counterIn(found[2] ?? '', counters) });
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
// call (or a statement that is a console call) wrote, or the values a
// statement gave.
export function happened(step, changed) {
  if (step.kind === 'test') {
    const test = step.test ?? `the test at line ${step.line}`;
    return `${test} is ${step.outcome ? 'true' : 'false'}`;
  }
  if (step.kind === 'statement' && !step.console) {
    const set = step.counters.filter(({ name }) => changed.has(name));
    return set.length > 0 ? countersText(set) : 'no counter changed';
  }
  const spaces = spacesOf(step.wrote);
  return `wrote ${readable(step.wrote)}${spaces === null ? '' : ` (${spaces})`}`;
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
    this.frame = null; // the rows drawn at the next frame
    this.follow = false; // that draw brings the current row into view
    this.rowHeight = 0; // measured from the first row drawn
    this.drawnTop = 0; // where the last draw left the box scrolled
    this.pressed = null; // the step of the row a pointer pressed, until its click
    this.download = make('button', { type: 'button', textContent: 'Download CSV' });
    this.download.addEventListener('click', () => this.saveCsv());
    this.count = make('p', { className: 'trace-count' });
    this.columnWidths = make('colgroup');
    this.head = make('thead');
    this.table = make('table', {}, this.columnWidths, this.head);
    this.table.setAttribute('aria-label', 'Trace');
    this.scroller = make('div', { className: 'trace-scroll' }, this.table);
    this.node = make(
      'section',
      { className: 'trace', hidden: true },
      make(
        'div',
        { className: 'trace-bar' },
        make('h4', { textContent: 'Trace' }),
        this.download,
        this.count,
      ),
      this.scroller,
    );
    this.node.setAttribute('aria-label', 'Trace of the steps');
    // A draw between the press and the release puts new rows in the old
    // ones' place, and the click then lands on the table: the row pressed
    // is the one meant.
    this.table.addEventListener('pointerdown', (event) => {
      this.pressed = event.target.closest?.('tr[data-step]')?.dataset.step ?? null;
    });
    this.table.addEventListener('click', (event) => {
      const step = event.target.closest?.('tr[data-step]')?.dataset.step ?? this.pressed;
      this.pressed = null;
      if (step) this.goTo(Number(step));
    });
    this.table.addEventListener('keydown', (event) => this.key(event));
    // Scrolled by the user (not by the draw itself): the rows now in view.
    this.scroller.addEventListener('scroll', () => {
      if (Math.abs(this.scroller.scrollTop - this.drawnTop) >= 1) this.schedule(false);
    });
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
    cancelAnimationFrame(this.frame);
    this.frame = null;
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
    this.columnWidths.replaceChildren();
    if (!this.run) return;
    const stepper = this.run.stepper;
    this.columns = columnsOf(stepper.names);
    const names = ['Step', 'Line', ...this.columns.map(({ name }) => name), 'What happened'];
    this.head.append(
      make(
        'tr',
        {},
        ...names.map((text) => {
          const cell = make('th', { textContent: text });
          cell.setAttribute('scope', 'col');
          return cell;
        }),
      ),
    );
    // Widths that do not change as other rows come into view: room for a
    // step number of 3,000,000, and for a counter's 500500 or its name.
    const widths = [7, 4, ...this.columns.map(({ name }) => Math.max(6, name.length))].map(
      (characters) => `calc(${characters}ch + 1rem)`,
    );
    this.columnWidths.append(
      ...widths.map((width) => make('col', { style: `width: ${width}` })),
      make('col'),
    );
    this.unlisten = stepper.listen(() => this.schedule(true));
    if (stepper.shown > 0) this.schedule(true);
  }

  // No rows on the page.
  clear() {
    for (const group of this.table.querySelectorAll('tbody')) group.remove();
    this.from = 1;
    this.to = 0; // the steps the table scrolls over: from..to
    this.count.textContent = this.run ? 'Waiting for the first step.' : '';
    this.table.removeAttribute('aria-rowcount');
  }

  // The outer loops: those the line table names, else those of the source
  // once it is on the page.
  loopsNow() {
    this.loops ??= loopsOf(
      this.run.stepper.names,
      this.columns.map(({ name }) => name),
    );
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

  // The rows drawn at the next frame, once the page has made its changes
  // (drawn at once, the table would be laid out twice in a frame);
  // `follow`: the current row brought into view.
  schedule(follow) {
    this.follow ||= follow;
    this.frame ??= requestAnimationFrame(() => {
      this.frame = null;
      const following = this.follow;
      this.follow = false;
      this.draw(following);
    });
  }

  // The rows in the table's view of the steps up to the one shown, with a
  // spacer for those above and below them.
  draw(follow) {
    const stepper = this.run?.stepper;
    if (!stepper || stepper.shown === 0) return;
    const to = stepper.shown;
    const from = Math.max(1, to - windowRows + 1);
    this.from = from;
    this.to = to;
    const head = this.head.offsetHeight;
    // The box's full height, however few rows it holds yet.
    const view =
      (parseFloat(getComputedStyle(this.scroller).maxHeight) || this.scroller.clientHeight) - head;
    const height = this.rowHeight || 20;
    let top = Math.max(0, Math.min(this.scroller.scrollTop, (to - from + 1) * height - view));
    if (follow) {
      // The current row, the last of those scrolled over, in view.
      const at = (to - from) * height;
      if (at < top) top = at;
      else if (at + height > top + view) top = at + height - view;
    }
    const last = Math.min(to, from + Math.ceil((top + view) / height) + spareRows);
    const first = Math.min(last, Math.max(from, from + Math.floor(top / height) - spareRows));
    const focus = document.activeElement;
    const focused = this.table.contains(focus)
      ? focus.closest('tr[data-step]')?.dataset.step
      : null;
    for (const group of this.table.querySelectorAll('tbody')) group.remove();
    this.table.append(this.spacer((first - from) * height));
    const loops = this.loopsNow();
    let group = null;
    let before = first > 1 ? stepper.callOf(first - 1) : null;
    for (let k = first; k <= last; k++) {
      const step = stepper.callOf(k);
      const pass = startsPass(step, before, loops);
      if (group === null || pass) {
        group = this.table.appendChild(make('tbody', { className: pass ? 'trace-pass' : '' }));
      }
      group.append(this.row(k, step, before, pass, k - from + 2));
      before = step;
    }
    this.table.append(this.spacer((to - last) * height));
    this.table.setAttribute('aria-rowcount', String(to - from + 2));
    // The current row (where it is drawn) is the one Tab reaches, else the first drawn.
    const current = this.table.querySelector(`tr[data-step="${to}"]`);
    current?.setAttribute('aria-current', 'step');
    const reached = current ?? this.table.querySelector('tr[data-step]');
    reached.tabIndex = 0;
    if (focused) {
      this.table.querySelector(`tr[data-step="${focused}"]`)?.focus({ preventScroll: true });
    }
    // The rows' height measured once (then drawn again with it).
    const measured = reached.getBoundingClientRect().height;
    if (measured > 0 && Math.abs(measured - this.rowHeight) > 0.01) {
      this.rowHeight = measured;
      this.schedule(follow);
    }
    this.scroller.scrollTop = top;
    this.drawnTop = this.scroller.scrollTop;
    this.download.disabled = this.making !== null;
    const steps = `Steps ${from.toLocaleString('en')} to ${to.toLocaleString('en')}`;
    this.count.textContent =
      `${steps}${from > 1 ? ` (the last ${windowRows.toLocaleString('en')})` : ''} up to the one shown; ` +
      `the CSV has every step ${stepper.trace.full ? 'kept' : 'of the run'}.`;
  }

  // The room of `height` pixels that rows not on the page take.
  spacer(height) {
    const cell = make('td', { colSpan: this.columns.length + 3 });
    cell.style.height = `${height}px`;
    const group = make('tbody', { className: 'trace-space' }, make('tr', {}, cell));
    group.setAttribute('aria-hidden', 'true');
    group.hidden = height === 0;
    return group;
  }

  // Step k's row (`index` its row of the table, the header's 1).
  row(k, step, before, pass, index) {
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
    const what = happened(step, changed);
    const row = make(
      'tr',
      { tabIndex: -1, className: pass ? 'trace-pass' : '' },
      number,
      make('td', { textContent: String(step.line) }),
      ...cells,
      make('td', { className: 'trace-what', textContent: what, title: what }),
    );
    row.dataset.step = String(k);
    row.setAttribute('aria-rowindex', String(index));
    return row;
  }

  goTo(k) {
    const stepper = this.run?.stepper;
    if (!stepper) return;
    this.pause();
    stepper.show(k);
  }

  // On a focused row: Enter goes to its step, the arrow keys to the rows
  // above and below it (scrolled into the table's view).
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
    if (k < this.from || k > this.to) return;
    const rowOf = () => this.table.querySelector(`tr[data-step="${k}"]`);
    if (!rowOf()) {
      // Past the rows drawn (keys quicker than the frames): drawn now, from it.
      cancelAnimationFrame(this.frame);
      this.frame = null;
      this.scroller.scrollTop = (k - this.from) * this.rowHeight;
      this.draw(false);
    }
    const next = rowOf();
    next.focus({ preventScroll: true });
    const box = this.scroller.getBoundingClientRect();
    const line = next.getBoundingClientRect();
    const head = this.head.offsetHeight;
    if (line.top < box.top + head) this.scroller.scrollTop -= box.top + head - line.top;
    else if (line.bottom > box.bottom) this.scroller.scrollTop += line.bottom - box.bottom;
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
      const blob = new Blob(blobs, { type: 'text/csv;charset=utf-8' });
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

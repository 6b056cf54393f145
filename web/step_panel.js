// Step mode's controls and views (web/stepper.js drives the run): Back,
// Step, Play/Pause at a speed, To the end, Copy link, the position, the line of the
// call highlighted in the source, its counters (the "Counters" region),
// what it wrote, the cells it wrote marked on the screen, and from a cell
// to its call and line (hover, or the arrow keys on "Point at cells") and
// from a source line to its cells (hover, or the focus on the line: Tab to
// the source, then the arrow keys). A control that disables itself under
// the focus hands the focus to its neighbour.
import { columns, rows } from './screen.js';
import { callsKept, countersText, readable, spacesOf, stepSaid } from './stepper.js';

function make(tag, properties = {}, ...children) {
  const node = Object.assign(document.createElement(tag), properties);
  node.append(...children);
  return node;
}

// What a call wrote as the panel shows it: the quoted text, and its blanks
// in words where the text alone would lose them ("  2" is 2 spaces then 2).
export function wroteText(bytes) {
  const spaces = spacesOf(bytes);
  return { quoted: readable(bytes), spaces: spaces === null ? '' : ` (${spaces})` };
}

// The character in a cell as said: quoted, a blank named.
export function characterText(char) {
  return char === '' || char === ' ' ? 'a blank' : `'${char}'`;
}

// The neighbours a focused control hands the focus to when it disables
// itself (Back at the first call to Step, Step at the last to Back), the
// first of them that can take it.
const neighbours = {
  'step-back': ['step-next', 'step-end', 'step-play'],
  'step-next': ['step-back'],
  'step-end': ['step-back'],
  'step-play': ['step-back'],
  'step-key': ['step-back'],
};

// Scrolls `box` (never the page) to bring `node` inside it, with a line's
// room around it where there is some.
export function showInBox(box, node) {
  const outer = box.getBoundingClientRect();
  const at = node.getBoundingClientRect();
  const room = Math.min(at.height, Math.max(0, (outer.height - at.height) / 2));
  if (at.top < outer.top + room) box.scrollTop -= outer.top + room - at.top;
  else if (at.bottom > outer.bottom - room) box.scrollTop += at.bottom - outer.bottom + room;
}

export class StepPanel {
  // `container` the panel's place (#stepper), `counters` the region beside
  // the source (#counters), `source` the source pane (#source, one
  // span.line[data-line] a line), `terminal` xterm.js's; `toggled(on)` when
  // the user turns step mode on or off; `endWait()` gives the program's key
  // wait its key. The panel shows the call its stepper (attach()) has
  // shown, as the stepper tells it, and the run as runState() tells it.
  constructor({ container, counters, source, terminal, toggled, endWait }) {
    this.listening = new AbortController(); // the listeners on what is not the panel's
    const { signal } = this.listening;
    this.unlisten = null; // stops listening to the stepper
    this.source = source;
    this.terminal = terminal;
    this.counters = counters;
    this.stepper = null;
    this.run = null; // the run as runState() last told it
    this.playing = null;
    this.mode = make('input', { type: 'checkbox', id: 'step-mode' });
    this.mode.addEventListener('change', () => toggled(this.mode.checked));
    const button = (text, id, action) => {
      const node = make('button', { type: 'button', id, textContent: text, disabled: true });
      node.addEventListener('click', () => action());
      return node;
    };
    this.backButton = button('Back', 'step-back', () => this.act(() => this.stepper.back()));
    this.stepButton = button('Step', 'step-next', () => this.act(() => this.stepper.step()));
    this.playButton = button('Play', 'step-play', () => this.togglePlay());
    this.endButton = button('To the end', 'step-end', () => this.act(() => this.stepper.toEnd()));
    // At the last call the program waits for a key; the arrow keys still
    // step, so the key that ends it is any other, or this.
    this.keyButton = button('Press a key: end the program', 'step-key', () => endWait());
    this.keyButton.disabled = false;
    this.keyButton.hidden = true;
    // The page puts the link to the call shown on the clipboard (app.js).
    this.copyButton = make('button', { type: 'button', id: 'step-copy', textContent: 'Copy link' });
    this.copyButton.addEventListener('click', () =>
      container.dispatchEvent(new CustomEvent('copylink', { bubbles: true })),
    );
    this.speed = make(
      'select',
      { id: 'step-speed' },
      ...[
        ['2', '2 calls a second'],
        ['5', '5 calls a second'],
        ['20', '20 calls a second'],
        ['100', '100 calls a second'],
        ['Infinity', 'to the end at once'],
      ].map(([value, text]) =>
        make('option', { value, textContent: text, selected: value === '5' }),
      ),
    );
    // Not a live region: the announcer says the call, once, and nothing
    // while Play runs.
    this.position = make('span', { id: 'step-position', className: 'step-position' });
    // What a step is: a console call, or every statement and test.
    this.granularity = make(
      'select',
      { id: 'step-granularity' },
      make('option', { value: 'calls', textContent: 'console calls only', selected: true }),
      make('option', { value: 'statements', textContent: 'every statement' }),
    );
    this.granularity.addEventListener('change', () => {
      if (this.mode.checked) toggled(true);
    });
    // A pass of a loop at a time (statement steps): the loop chosen (a
    // source line clicked chooses the loop around it; by default the
    // innermost loop of the step shown), and a step to go to.
    this.loop = make('select', { id: 'step-loop' });
    this.passButton = button('Next pass', 'step-pass', () => this.toLoop('nextPass'));
    this.outButton = button('Out of the loop', 'step-out', () => this.toLoop('outOfLoop'));
    this.goTo = make('input', { type: 'number', id: 'step-go', min: '1', step: '1', size: 8 });
    this.goTo.addEventListener('change', () => {
      const k = Number(this.goTo.value);
      if (Number.isInteger(k) && k > 0) this.act(() => this.stepper.show(k));
    });
    this.loops = make(
      'div',
      { className: 'step-controls step-loops', hidden: true },
      make('label', {}, 'Loop ', this.loop),
      this.passButton,
      this.outButton,
    );
    this.wrote = make('p', { id: 'step-wrote' });
    // What of the link was not taken, and what was instead.
    this.note = make('p', { id: 'step-note', hidden: true });
    this.limit = make('p', { id: 'step-limit', hidden: true });
    this.hint = make('p', {
      id: 'step-hint',
      className: 'hint',
      textContent:
        'Point at a cell of the screen to see the call that wrote it, and at a line of the ' +
        'source to see its cells; with the keyboard, “Point at cells” below, and the arrow ' +
        'keys in the source.',
    });
    this.pointer = make('div', {
      id: 'step-cells',
      tabIndex: 0,
      className: 'step-cells',
      textContent: 'Point at cells (arrow keys, Home, End, Page Up, Page Down)',
    });
    this.pointer.setAttribute('role', 'application');
    this.pointer.setAttribute(
      'aria-label',
      'Point at the cells of the screen, from the cells of the call shown: the arrow keys, ' +
        'Home and End to the row’s first and last cells written, Page Up and Page Down to the ' +
        'top and the foot of the screen',
    );
    this.pointed = make('p', { id: 'step-pointed', className: 'step-pointed' });
    this.pointed.setAttribute('aria-live', 'polite');
    this.announcer = make('p', { id: 'step-announce', className: 'visually-hidden' });
    this.announcer.setAttribute('aria-live', 'polite');
    this.controls = make(
      'div',
      { className: 'step-controls', hidden: true },
      this.backButton,
      this.stepButton,
      this.playButton,
      make('label', {}, 'Speed ', this.speed),
      this.endButton,
      make('label', {}, 'Go to step ', this.goTo),
      this.copyButton,
      this.position,
      this.keyButton,
    );
    this.nodes = [
      make('label', { className: 'step-mode' }, this.mode, ' Step through the calls'),
      this.note,
      make('label', { className: 'step-mode' }, 'Steps: ', this.granularity),
      this.controls,
      this.loops,
      this.wrote,
      this.limit,
      this.hint,
      this.pointer,
      this.pointed,
      this.announcer,
    ];
    container.append(...this.nodes);
    this.heading = make('h4', { textContent: 'Counters' });
    this.list = make('dl');
    this.nodes.push(this.heading, this.list);
    counters.append(this.heading, this.list);
    counters.hidden = true;
    this.pointer.hidden = true;
    this.hint.hidden = true;

    this.at = [0, 0]; // the keyboard's cell: column, and row of the view
    this.pointedAt = null; // the cell pointed at, as the keyboard's
    this.marked = {}; // the runs drawn of each kind, in the screen's rows
    this.pointer.addEventListener('keydown', (event) => this.movePointer(event));
    this.pointer.addEventListener('focus', () => {
      this.at = this.callCell();
      this.point(...this.at);
    });
    this.pointer.addEventListener('blur', () => this.point(null));
    source.addEventListener(
      'mouseover',
      (event) => this.lineCells(event.target.closest?.('.line')),
      { signal },
    );
    source.addEventListener('mouseleave', () => this.lineCells(null), { signal });
    source.addEventListener('click', (event) => this.chooseLoop(event.target.closest?.('.line')), {
      signal,
    });
    source.addEventListener('focusin', (event) => this.lineCells(event.target.closest?.('.line')), {
      signal,
    });
    source.addEventListener(
      'focusout',
      (event) => {
        if (!source.contains(event.relatedTarget)) this.lineCells(null);
      },
      { signal },
    );
    source.addEventListener('keydown', (event) => this.moveLine(event), { signal });
    // The marks follow the rows as the terminal scrolls back and on (not at
    // each of the thousands of scrolls of a large screen written again).
    this.renderedBack = 0; // the rows scrolled back the marks were drawn for
    this.scrolled =
      terminal.onScroll?.(() => {
        if (this.scrolledBack() !== this.renderedBack) this.render();
      }) ?? null;
  }

  // Takes the panel off the page, and its listeners with it.
  dispose() {
    this.attach(null);
    this.marks?.remove();
    this.listening.abort();
    this.scrolled?.dispose();
    for (const node of this.nodes) node.remove();
    this.counters.hidden = true;
  }

  // The screen's element, its overlay of marks made on first use.
  overlay() {
    const screen = this.terminal.element?.querySelector('.xterm-screen');
    if (!screen) return null;
    if (!this.marks || this.marks.parentNode !== screen) {
      this.marks = make('div', { className: 'step-marks' });
      this.marks.setAttribute('aria-hidden', 'true');
      // The pointed cell's explanation beside it, for the eye (#step-pointed
      // says it to a screen reader).
      this.tip = make('div', { className: 'step-tip', hidden: true });
      this.marks.append(this.tip);
      screen.append(this.marks);
      const { signal } = this.listening;
      screen.addEventListener(
        'mousemove',
        (event) => {
          const box = screen.getBoundingClientRect();
          const x = Math.floor(((event.clientX - box.left) / box.width) * columns);
          const y = Math.floor(((event.clientY - box.top) / box.height) * rows);
          this.point(Math.min(columns - 1, Math.max(0, x)), Math.min(rows - 1, Math.max(0, y)));
        },
        { signal },
      );
      screen.addEventListener('mouseleave', () => this.point(null), { signal });
    }
    return screen;
  }

  // How many rows the view is scrolled back from the screen's foot: the
  // screen's row y shows on the view's row y + scrolledBack().
  scrolledBack() {
    const buffer = this.terminal.buffer?.active;
    return buffer ? buffer.baseY - buffer.viewportY : 0;
  }

  // Draws runs of cells ([y, from x, to x] each, y a row of the screen)
  // with the class given.
  draw(kind, runs) {
    this.marked[kind] = runs;
    this.render(kind);
  }

  // The marks of `kind` (all kinds: none given) placed on the rows of the
  // view; those scrolled below it are not drawn.
  render(kind = null) {
    const screen = this.overlay();
    if (!screen) return;
    const back = this.scrolledBack();
    // Scrolled since: every kind is placed again.
    const kinds = kind === null || back !== this.renderedBack ? Object.keys(this.marked) : [kind];
    this.renderedBack = back;
    const width = 100 / columns;
    const height = 100 / rows;
    for (const each of kinds) {
      for (const old of this.marks.querySelectorAll(`.${each}`)) old.remove();
      for (const [y, from, to] of this.marked[each]) {
        if (y + back < 0 || y + back >= rows) continue;
        const mark = make('div', { className: `step-mark ${each}` });
        Object.assign(mark.style, {
          left: `${from * width}%`,
          top: `${(y + back) * height}%`,
          width: `${(to - from) * width}%`,
          height: `${height}%`,
        });
        this.marks.append(mark);
      }
    }
  }

  // A new stepped run (null: none).
  attach(stepper) {
    this.pause();
    this.unlisten?.();
    this.stepper = stepper;
    this.unlisten = stepper?.listen((shown) => this.shown(shown)) ?? null;
    this.controls.hidden = !stepper;
    this.counters.hidden = !stepper;
    this.pointer.hidden = !stepper;
    this.hint.hidden = !stepper;
    this.limit.hidden = true;
    this.note.hidden = true;
    this.keyButton.hidden = true;
    for (const node of [this.backButton, this.stepButton, this.playButton, this.endButton]) {
      node.disabled = true;
    }
    const loops = stepper?.mode === 'statements' ? stepper.loops() : [];
    this.loops.hidden = loops.length === 0;
    this.loop.replaceChildren(
      make('option', { value: '', textContent: 'the innermost one of the step shown' }),
      ...loops.map((loop) =>
        make('option', {
          value: String(loop.line),
          textContent: `line ${loop.line}: ${loop.loop} (${loop.test})`,
        }),
      ),
    );
    this.position.textContent = stepper ? 'Waiting for the answer.' : '';
    this.wrote.replaceChildren();
    this.pointed.textContent = '';
    this.heading.textContent = 'Counters';
    this.list.replaceChildren();
    this.highlight(null);
    this.announced = null;
    this.announcer.textContent = '';
    this.pointedAt = null;
    this.quiet(false);
    this.draw('step-call', []);
    this.draw('step-cursor', []);
    this.draw('step-line', []);
    this.draw('step-point', []);
    if (this.tip) this.tip.hidden = true;
  }

  // The run the panel's stepper is of, as it stands (web/run.js's Run):
  // whether it still runs, the rows it read.
  runState(run) {
    this.run = run;
    if (!this.stepper) return;
    if (this.stepper.shown === 0) this.noCall();
    this.updateButtons();
  }

  // The terminal's own announcements (it says what is written to it) off
  // while the calls are stepped: the panel says each call, and going back
  // writes the screen again, which would be read again whole.
  quiet(on) {
    const region = this.terminal.element?.querySelector('.live-region');
    if (!region) return;
    if (on) {
      region.setAttribute('aria-live', 'off');
      region.textContent = '';
    } else {
      region.setAttribute('aria-live', 'assertive');
    }
  }

  act(action) {
    if (!this.stepper) return;
    this.pause();
    action();
  }

  togglePlay() {
    if (this.playing) {
      this.pause();
      return;
    }
    const stepper = this.stepper;
    if (!stepper) return;
    const speed = Number(this.speed.value);
    if (speed === Infinity) {
      stepper.toEnd();
      return;
    }
    const playing = { stopped: false };
    this.playing = playing;
    this.playButton.textContent = 'Pause';
    (async () => {
      while (!playing.stopped && stepper.shown !== stepper.total) {
        const began = performance.now();
        await stepper.step();
        const rest = 1000 / Number(this.speed.value) - (performance.now() - began);
        if (rest > 0) await new Promise((done) => setTimeout(done, rest));
      }
      if (this.playing === playing) this.pause();
    })();
  }

  // Play stops; the call it stopped at is announced (none were while it ran).
  pause() {
    const wasPlaying = this.playing !== null;
    if (this.playing) this.playing.stopped = true;
    this.playing = null;
    this.playButton.textContent = 'Play';
    if (wasPlaying && this.stepper?.shown > 0) this.announce(this.stepper);
    this.updateButtons();
  }

  // Each button enabled as the call shown allows; where the focus was on
  // one that is disabled or hidden now, its neighbour takes it.
  updateButtons() {
    const had = document.activeElement;
    const stepper = this.stepper;
    const k = stepper?.shown ?? 0;
    const total = stepper?.total ?? null;
    const none = k === 0;
    const atEnd = total !== null && k >= total;
    this.backButton.disabled = none || k <= 1;
    this.stepButton.disabled = none || atEnd;
    this.endButton.disabled = none || atEnd;
    this.playButton.disabled = none || (atEnd && !this.playing);
    // The key wait is due once the last call is shown (or there is none).
    const waits = (atEnd || this.callless()) && this.run?.live && !this.playing;
    this.keyButton.hidden = !waits;
    const lost = had?.id in neighbours && (had.disabled || had.hidden);
    if (!lost) return;
    const next = neighbours[had.id]
      .map((id) => this.controls.querySelector(`#${id}`))
      .find((node) => node && !node.disabled && !node.hidden);
    (next ?? this.mode).focus();
  }

  // Whether the run's drawing is over with no call made: it waits for
  // its key, or has ended.
  callless() {
    const stepper = this.stepper;
    if (!stepper || stepper.trace.count > 0) return false;
    return stepper.ended || Boolean(this.run?.keyWait);
  }

  // The run made no call: its loops ran no time, and the panel says so
  // once the drawing is over, rather than waiting for a call.
  noCall() {
    if (!this.callless()) return;
    // Nothing to point at, and no counters.
    this.pointer.hidden = true;
    this.hint.hidden = true;
    this.counters.hidden = true;
    const rows = this.run?.rows;
    this.position.textContent =
      rows !== null && rows !== undefined
        ? `With ${rows} rows the loops run no time: the figure has no calls.`
        : 'The loops ran no time: the figure has no calls.';
    this.announcer.textContent = this.position.textContent;
  }

  // A call is shown.
  shown(stepper) {
    if (stepper !== this.stepper) return;
    if (stepper.shown === 0) {
      this.noCall();
      this.updateButtons();
      return;
    }
    const k = stepper.shown;
    const total = stepper.total;
    const call = stepper.callOf(k);
    this.quiet(true);
    // The step's cells are on the screen's rows: the view shows them.
    if (this.scrolledBack() !== 0) this.terminal.scrollToBottom();
    const what = stepper.mode === 'statements' ? 'step' : 'call';
    this.position.textContent = `${what} ${k} of ${total ?? `at least ${stepper.trace.count}`}`;
    this.goTo.max = String(total ?? '');
    if (document.activeElement !== this.goTo) this.goTo.value = String(k);
    this.updateButtons();
    if (call.kind === 'call' || call.console) {
      const { quoted, spaces } = wroteText(call.wrote);
      // The quoted text as written, blanks kept; a count or a name as words.
      const [, literal, more = ''] = quoted.match(/^(".*")( … and [\d,]+ more bytes)?$/s) ?? [];
      this.wrote.replaceChildren(
        `Line ${call.line} wrote `,
        literal ? make('span', { className: 'step-text', textContent: literal }) : quoted,
        `${more}${spaces}.`,
      );
    } else {
      this.wrote.replaceChildren(`${stepSaid(call).replace(/^l/, 'L')}.`);
    }
    this.showCounters(k);
    this.passButton.disabled = this.outButton.disabled = total !== null && k >= total;
    if (stepper.trace.full) {
      this.limit.hidden = false;
      this.limit.textContent =
        `Only the first ${callsKept.toLocaleString('en')} ${what}s are kept: ` +
        'the last one shows the rest of the figure.';
    }
    if (total !== null && stepper.asked > total && this.note.hidden) {
      this.note.hidden = false;
      this.note.textContent =
        `The link's step “${stepper.asked}” is past the last call` +
        `${stepper.trace.full ? ' kept' : ''}: showing the last, call ${total}.`;
    }
    this.highlight(call.line, true);
    const marks = stepper.marks();
    this.draw('step-call', marks.runs);
    this.draw(
      'step-cursor',
      marks.cursor ? [[marks.cursor[1], marks.cursor[0], marks.cursor[0] + 1]] : [],
    );
    if (this.pointedAt) this.point(...this.pointedAt);
    if (!this.playing) this.announce(stepper);
  }

  // The Counters at call k, marked as a pointed cell's where it is not the
  // call shown.
  showCounters(k, pointed = false) {
    const call = this.stepper.callOf(k);
    const what = this.stepper.mode === 'statements' ? 'step' : 'call';
    this.heading.textContent = `Counters at ${what} ${k}${pointed ? ' (pointed)' : ''}`;
    // The counters this step changed, marked and said.
    this.list.replaceChildren(
      ...call.counters.flatMap((counter) => {
        const changed = call.changed.includes(counter.name) ? 'changed' : '';
        const value = make('dd', { className: changed }, countersText([counter]).split(' = ')[1]);
        if (changed) value.append(make('span', { className: 'step-changed' }, ' (changed)'));
        return [make('dt', { className: changed, textContent: counter.name }), value];
      }),
    );
  }

  // Says the call shown, once: the same call shown again is not said again.
  announce(stepper) {
    const call = stepper.callOf(stepper.shown);
    const counters = countersText(call.counters);
    const { quoted, spaces } = wroteText(call.wrote);
    const of = stepper.total === null ? '' : ` of ${stepper.total}`;
    const what = stepper.mode === 'statements' ? 'step' : 'call';
    const said =
      call.kind === 'call' || call.console
        ? `line ${call.line} wrote ${quoted}${spaces}`
        : stepSaid(call).replace(': ', ', ');
    const changed =
      call.kind === 'call' || call.changed.length === 0
        ? ''
        : `; changed: ${call.changed.join(', ')}`;
    const text =
      `${what} ${stepper.shown}${of}: ${said}` + `${counters ? `; ${counters}` : ''}${changed}`;
    if (this.announced === stepper.shown && this.announcer.textContent === text) return;
    this.announced = stepper.shown;
    this.announcer.textContent = text;
  }

  // The loop a source line is in chosen for Next pass and Out of the loop.
  chooseLoop(node) {
    if (!this.stepper || this.loops.hidden || !node) return;
    const loop = this.stepper.loopAround(Number(node.dataset.line));
    if (loop) this.loop.value = String(loop.line);
  }

  // Next pass or Out of the loop, on the loop chosen (or the innermost one
  // of the step shown).
  toLoop(action) {
    const stepper = this.stepper;
    if (!stepper || stepper.shown === 0) return;
    const line = Number(this.loop.value);
    const loop = line
      ? stepper.loops().find((one) => one.line === line)
      : stepper.loopAround(stepper.callOf(stepper.shown).line);
    if (loop) this.act(() => stepper[action](loop));
  }

  // Marks `line` of the source as the current call's (scrolled into view),
  // or clears the mark.
  highlight(line, scroll = false) {
    for (const old of this.source.querySelectorAll('.line[aria-current]')) {
      old.removeAttribute('aria-current');
    }
    if (line === null) return;
    const node = this.source.querySelector(`.line[data-line="${line}"]`);
    if (!node) return;
    node.setAttribute('aria-current', 'step');
    if (scroll) showInBox(this.source, node);
  }

  // The character the view shows at column x of its row y.
  charAt(x, y) {
    const buffer = this.terminal.buffer?.active;
    return (
      buffer
        ?.getLine(buffer.viewportY + y)
        ?.getCell(x)
        ?.getChars() ?? ''
    );
  }

  // The cell at column x of the view's row y pointed at (null: none): its
  // character, and the call and line that wrote it said, with its counters
  // (in the Counters too), its line marked; nothing said of a call where
  // none wrote it.
  point(x, y) {
    const stepper = this.stepper;
    for (const old of this.source.querySelectorAll('.line.pointed'))
      old.classList.remove('pointed');
    const current = stepper?.shown > 0 ? stepper.shown : null;
    if (x === null || !stepper) {
      this.pointed.textContent = '';
      this.pointedAt = null;
      this.draw('step-point', []);
      if (this.tip) this.tip.hidden = true;
      if (current !== null) this.showCounters(current);
      return;
    }
    this.pointedAt = [x, y];
    const row = y - this.scrolledBack(); // the screen's row
    this.draw('step-point', [[row, x, x + 1]]);
    const where = `Row ${y + 1}, column ${x + 1}: ${characterText(this.charAt(x, y))}`;
    const owner = row >= 0 ? stepper.ownerOf(x, row) : 0;
    let text;
    if (row < 0) {
      text = `${where}, scrolled off the screen, where the calls’ cells are not followed.`;
    } else if (owner === 0) {
      text = `${where}; no call of the loops wrote there.`;
    } else {
      const call = stepper.callOf(owner);
      const counters = countersText(call.counters);
      text = `${where}, written by call ${owner} at line ${call.line}${counters ? `; ${counters}` : ''}.`;
      this.source.querySelector(`.line[data-line="${call.line}"]`)?.classList.add('pointed');
    }
    this.pointed.textContent = text;
    if (owner > 0) this.showCounters(owner, owner !== current);
    else if (current !== null) this.showCounters(current);
    this.showTip(x, y, text);
  }

  // The explanation beside the cell at column x, row y of the view, on the
  // side of it with the more room.
  showTip(x, y, text) {
    if (!this.overlay()) return;
    const tip = this.tip;
    tip.textContent = text;
    tip.hidden = false;
    const width = 100 / columns;
    const height = 100 / rows;
    Object.assign(tip.style, {
      left: x < columns / 2 ? `${(x + 1) * width}%` : '',
      right: x < columns / 2 ? '' : `${(columns - x) * width}%`,
      top: y < rows / 2 ? `${(y + 1) * height}%` : '',
      bottom: y < rows / 2 ? '' : `${(rows - y) * height}%`,
    });
  }

  // The first cell the call shown wrote (else its cursor), on the view.
  callCell() {
    const marks = this.stepper?.marks();
    const back = this.scrolledBack();
    const fit = ([x, y]) => [x, Math.min(rows - 1, Math.max(0, y + back))];
    if (marks?.runs.length) return fit([marks.runs[0][1], marks.runs[0][0]]);
    if (marks?.cursor) return fit(marks.cursor);
    return [0, 0];
  }

  // The cells a call wrote on the view's row y, first and last (null: none).
  writtenOf(y) {
    const row = y - this.scrolledBack();
    if (!this.stepper || row < 0) return null;
    let first = null;
    let last = null;
    for (let x = 0; x < columns; x++) {
      if (this.stepper.ownerOf(x, row) > 0) {
        first ??= x;
        last = x;
      }
    }
    return first === null ? null : [first, last];
  }

  movePointer(event) {
    const [x, y] = this.at;
    const written = this.writtenOf(y);
    const moves = {
      ArrowLeft: [x - 1, y],
      ArrowRight: [x + 1, y],
      ArrowUp: [x, y - 1],
      ArrowDown: [x, y + 1],
      Home: [written?.[0] ?? 0, y],
      End: [written?.[1] ?? columns - 1, y],
      PageUp: [x, 0],
      PageDown: [x, rows - 1],
    };
    const to = moves[event.key];
    if (!to) return;
    event.preventDefault();
    this.at = [Math.min(columns - 1, Math.max(0, to[0])), Math.min(rows - 1, Math.max(0, to[1]))];
    this.point(...this.at);
  }

  // The arrow keys, Home, End, Page Up and Page Down in the source take the
  // focus from line to line (from the call's line), each line's cells
  // marked as it has the focus.
  moveLine(event) {
    if (!this.stepper) return;
    const lines = [...this.source.querySelectorAll('.line')];
    if (lines.length === 0) return;
    const focused = event.target.closest?.('.line');
    const from = focused
      ? lines.indexOf(focused)
      : Math.max(0, lines.indexOf(this.source.querySelector('.line[aria-current]')));
    const step = focused ? 1 : 0; // from the source itself: the call's line first
    const page = 10;
    const to = {
      ArrowDown: from + step,
      ArrowUp: from - step,
      Home: 0,
      End: lines.length - 1,
      PageDown: from + page,
      PageUp: from - page,
    }[event.key];
    if (to === undefined) return;
    event.preventDefault();
    const line = lines[Math.min(lines.length - 1, Math.max(0, to))];
    line.tabIndex = -1;
    line.focus();
  }

  // Every cell the calls of a source line wrote marked (null: none).
  lineCells(node) {
    if (!this.stepper || !node) {
      this.draw('step-line', []);
      return;
    }
    this.draw('step-line', this.stepper.cellsOfLine(Number(node.dataset.line)));
  }
}

// Step mode's controls and views (web/stepper.js drives the run): Back,
// Step, Play/Pause at a speed, To the end, Copy link, the position, the line of the
// call highlighted in the source, its counters (the "Counters" region),
// what it wrote, the cells it wrote marked on the screen, and from a cell
// to its call and line (hover, or the arrow keys on "Point at cells") and
// from a source line to its cells (hover or focus on the line).
import { columns, rows } from './screen.js';
import { callsKept, countersText, readable } from './stepper.js';

function make(tag, properties = {}, ...children) {
  const node = Object.assign(document.createElement(tag), properties);
  node.append(...children);
  return node;
}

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
  // the user turns step mode on or off. The panel shows the call its
  // stepper (attach()) has shown, as the stepper tells it.
  constructor({ container, counters, source, terminal, toggled }) {
    this.listening = new AbortController(); // the listeners on what is not the panel's
    const { signal } = this.listening;
    this.unlisten = null; // stops listening to the stepper
    this.source = source;
    this.terminal = terminal;
    this.counters = counters;
    this.stepper = null;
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
    this.position = make('output', { id: 'step-position', textContent: '' });
    this.wrote = make('p', { id: 'step-wrote' });
    this.limit = make('p', { id: 'step-limit', hidden: true });
    this.pointer = make('div', {
      id: 'step-cells',
      tabIndex: 0,
      className: 'step-cells',
      textContent: 'Point at cells (arrow keys)',
    });
    this.pointer.setAttribute('role', 'application');
    this.pointer.setAttribute('aria-label', 'Point at the cells of the screen with the arrow keys');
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
      this.copyButton,
      this.position,
    );
    this.nodes = [
      make('label', { className: 'step-mode' }, this.mode, ' Step through the calls'),
      this.controls,
      this.wrote,
      this.limit,
      this.pointer,
      this.pointed,
      this.announcer,
    ];
    container.append(...this.nodes);
    this.list = make('dl');
    this.nodes.push(make('h4', { textContent: 'Counters' }), this.list);
    counters.append(...this.nodes.slice(-2));
    counters.hidden = true;
    this.pointer.hidden = true;

    this.at = [0, 0]; // the keyboard's cell
    this.pointer.addEventListener('keydown', (event) => this.movePointer(event));
    this.pointer.addEventListener('focus', () => this.point(...this.at));
    this.pointer.addEventListener('blur', () => this.point(null));
    source.addEventListener(
      'mouseover',
      (event) => this.lineCells(event.target.closest?.('.line')),
      { signal },
    );
    source.addEventListener('mouseleave', () => this.lineCells(null), { signal });
    source.addEventListener('focusin', (event) => this.lineCells(event.target.closest?.('.line')), {
      signal,
    });
  }

  // Takes the panel off the page, and its listeners with it.
  dispose() {
    this.attach(null);
    this.marks?.remove();
    this.listening.abort();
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

  // Draws runs of cells ([y, from x, to x] each) with the class given.
  draw(kind, runs) {
    const screen = this.overlay();
    if (!screen) return;
    for (const old of this.marks.querySelectorAll(`.${kind}`)) old.remove();
    const width = 100 / columns;
    const height = 100 / rows;
    for (const [y, from, to] of runs) {
      const mark = make('div', { className: `step-mark ${kind}` });
      Object.assign(mark.style, {
        left: `${from * width}%`,
        top: `${y * height}%`,
        width: `${(to - from) * width}%`,
        height: `${height}%`,
      });
      this.marks.append(mark);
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
    this.limit.hidden = true;
    for (const node of [this.backButton, this.stepButton, this.playButton, this.endButton]) {
      node.disabled = true;
    }
    this.position.textContent = stepper ? 'Waiting for the answer.' : '';
    this.wrote.textContent = '';
    this.pointed.textContent = '';
    this.list.replaceChildren();
    this.highlight(null);
    this.announced = null;
    this.announcer.textContent = '';
    this.draw('step-call', []);
    this.draw('step-cursor', []);
    this.draw('step-line', []);
    this.draw('step-point', []);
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
  }

  // A call is shown.
  shown(stepper) {
    if (stepper !== this.stepper) return;
    const k = stepper.shown;
    const total = stepper.total;
    const call = stepper.callOf(k);
    this.position.textContent = `call ${k} of ${total ?? `at least ${stepper.trace.count}`}`;
    this.backButton.disabled = k <= 1;
    this.stepButton.disabled = total !== null && k >= total;
    this.endButton.disabled = total !== null && k >= total;
    this.playButton.disabled = total !== null && k >= total && !this.playing;
    this.wrote.textContent = `Line ${call.line} wrote ${readable(call.wrote)}.`;
    this.list.replaceChildren(
      ...call.counters.flatMap((counter) => [
        make('dt', { textContent: counter.name }),
        make('dd', { textContent: countersText([counter]).split(' = ')[1] }),
      ]),
    );
    if (stepper.trace.full) {
      this.limit.hidden = false;
      this.limit.textContent =
        `Only the first ${callsKept.toLocaleString('en')} calls are kept: ` +
        'the last one shows the rest of the figure.';
    }
    this.highlight(call.line, true);
    const marks = stepper.marks();
    this.draw('step-call', marks.runs);
    this.draw(
      'step-cursor',
      marks.cursor ? [[marks.cursor[1], marks.cursor[0], marks.cursor[0] + 1]] : [],
    );
    if (!this.playing) this.announce(stepper);
  }

  // Says the call shown, once: the same call shown again is not said again.
  announce(stepper) {
    const call = stepper.callOf(stepper.shown);
    const counters = countersText(call.counters);
    const text = `line ${call.line}: wrote ${readable(call.wrote)}${counters ? `; ${counters}` : ''}`;
    if (this.announced === stepper.shown && this.announcer.textContent === text) return;
    this.announced = stepper.shown;
    this.announcer.textContent = text;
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

  // The cell at column x, row y pointed at (null: none): its call, line and
  // counters said, its line marked.
  point(x, y) {
    const stepper = this.stepper;
    for (const old of this.source.querySelectorAll('.line.pointed'))
      old.classList.remove('pointed');
    if (x === null || !stepper) {
      this.pointed.textContent = '';
      this.draw('step-point', []);
      return;
    }
    this.draw('step-point', [[y, x, x + 1]]);
    const owner = stepper.ownerOf(x, y);
    const where = `Row ${y + 1}, column ${x + 1}`;
    if (owner === 0) {
      this.pointed.textContent = `${where}: not written by a call of the loops.`;
      return;
    }
    const call = stepper.callOf(owner);
    const counters = countersText(call.counters);
    this.pointed.textContent = `${where}: call ${owner}, line ${call.line}${counters ? `; ${counters}` : ''}.`;
    this.source.querySelector(`.line[data-line="${call.line}"]`)?.classList.add('pointed');
  }

  movePointer(event) {
    const moves = { ArrowLeft: [-1, 0], ArrowRight: [1, 0], ArrowUp: [0, -1], ArrowDown: [0, 1] };
    const move = moves[event.key];
    if (!move) return;
    event.preventDefault();
    this.at = [
      Math.min(columns - 1, Math.max(0, this.at[0] + move[0])),
      Math.min(rows - 1, Math.max(0, this.at[1] + move[1])),
    ];
    this.point(...this.at);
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

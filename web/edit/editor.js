// The editor of a figure's source (app.js loads it on the first Edit): the
// source in a plain text area with its line numbers, "Run the edit", which
// compiles it in the compile worker (compile.js) and runs it in the
// terminal as the figure runs, the compiler's words under it with the
// line marked, and the edit's screen compared with the original's. The
// edit is kept per program in the browser's local storage, and in the
// address (#edit=, the source compressed) once it has run.
import { Terminal } from '../xterm/xterm.js';
import { Run } from '../run.js';
import { Screen, columns, rows } from '../screen.js';
import { Compiler, browserSuspends } from './compile.js';
import { Marks, cellsOf, differences, drawing } from './compare.js';
import { failureInWords } from './words.js';

const make = (tag, properties = {}) => Object.assign(document.createElement(tag), properties);
const kept = (name) => `figures-edit:${name}`;

// The source as the address keeps it: deflated, in base64url.
export async function packed(text) {
  const stream = new Blob([text]).stream().pipeThrough(new CompressionStream('deflate-raw'));
  const bytes = new Uint8Array(await new Response(stream).arrayBuffer());
  let binary = '';
  for (const byte of bytes) binary += String.fromCharCode(byte);
  return btoa(binary).replace(/\+/g, '-').replace(/\//g, '_').replace(/=+$/, '');
}

export async function unpacked(text) {
  const binary = atob(text.replace(/-/g, '+').replace(/_/g, '/'));
  const bytes = Uint8Array.from(binary, (c) => c.charCodeAt(0));
  const stream = new Blob([bytes]).stream().pipeThrough(new DecompressionStream('deflate-raw'));
  return new Response(stream).text();
}

// The diagnostics of the compiler's words that name a line of the edit:
// { line, column, text } each.
export function placesIn(said, file) {
  const places = [];
  const escaped = file.replace(/[.*+?^${}()|[\]\\]/g, '\\$&');
  const pattern = new RegExp(
    `^${escaped}:(\\d+):(\\d+): (error|warning|note|fatal error): (.*)$`,
    'gm',
  );
  for (const match of said.matchAll(pattern)) {
    places.push({
      line: Number(match[1]),
      column: Number(match[2]),
      kind: match[3],
      text: match[4],
    });
  }
  return places;
}

export class Editor {
  #page;
  #compiler;
  #name = null;
  #original = '';
  #marks;
  #edited = null; // the edit's run being compared
  #screens = null; // { edited, original, showing }
  #saveTimer;

  // `page`, from app.js: `container` the editor's place, `source` the shown
  // source (hidden while editing), `terminal` and `screen` the page's,
  // `workers` and `moduleOf(name)` as runs take them, `run(name, module,
  // note)` runs an edit's module as the figure runs (a promise of its
  // status), `restore(name)` runs the original again, `stepping()` whether
  // step mode is on, `link()` the address as it stands for the program.
  constructor(page) {
    this.#page = page;
    this.#marks = new Marks(page.terminal);
    this.#compiler = new Compiler({ onProgress: (done, total) => this.#progress(done, total) });
    // Where the browser suspends a module itself, an edit needs no asyncify
    // pass (nor binaryen.js); false makes it the pass (the tests' fallback).
    this.suspendable = browserSuspends;
    // The frame's header precompiled after the first compile (false: never,
    // for tests that compile again at once).
    this.precompile = true;
    this.#build();
  }

  #build() {
    const box = this.#page.container;
    box.replaceChildren();
    this.runButton = make('button', { type: 'button', textContent: 'Run the edit' });
    this.backButton = make('button', { type: 'button', textContent: 'Back to the original' });
    this.nothingButton = make('button', { type: 'button', textContent: 'Make it from nothing' });
    this.fetching = make('progress', { hidden: true });
    this.fetching.setAttribute('aria-label', 'The compiler fetched');
    this.state = make('span', { className: 'edit-state' });
    this.state.setAttribute('role', 'status');
    const bar = make('div', { className: 'edit-bar' });
    bar.append(this.runButton, this.backButton, this.nothingButton, this.fetching, this.state);
    // The exercise's target: the original's screen, beside the text.
    this.target = make('figure', { className: 'edit-target', hidden: true });
    this.targetScreen = make('pre');
    this.targetCaption = make('figcaption');
    this.target.append(this.targetCaption, this.targetScreen);

    this.gutter = make('pre', { className: 'edit-gutter' });
    this.gutter.setAttribute('aria-hidden', 'true');
    this.text = make('textarea', { className: 'edit-text', spellcheck: false, wrap: 'off' });
    this.text.setAttribute('autocapitalize', 'off');
    this.text.setAttribute('autocomplete', 'off');
    this.text.setAttribute('aria-label', 'The source, to edit');
    this.lineMarks = make('div', { className: 'edit-line-marks' });
    this.lineMarks.setAttribute('aria-hidden', 'true');
    const area = make('div', { className: 'edit-area' });
    const lines = make('div', { className: 'edit-lines' });
    lines.append(this.lineMarks, this.text);
    area.append(this.gutter, lines);

    this.said = make('div', { className: 'edit-said', hidden: true });
    this.said.setAttribute('aria-live', 'polite');
    this.compared = make('p', { className: 'edit-compare', hidden: true });
    this.compareText = make('span');
    this.toggleButton = make('button', { type: 'button', textContent: 'Show the original' });
    this.toggleButton.setAttribute('aria-pressed', 'false');
    this.compared.append(this.compareText, ' ', this.toggleButton);
    box.append(bar, this.target, area, this.said, this.compared);

    this.text.addEventListener('input', () => {
      this.#numbers();
      clearTimeout(this.#saveTimer);
      this.#saveTimer = setTimeout(() => this.#save(), 300);
    });
    this.text.addEventListener('keydown', (event) => {
      // Ctrl-Enter runs the edit; Tab indents, as in a code editor, but
      // Escape first lets Tab leave the text (the page's keyboard rule).
      if (event.key === 'Enter' && (event.ctrlKey || event.metaKey)) {
        event.preventDefault();
        this.runEdit();
      } else if (event.key === 'Escape') {
        this.tabLeaves = true;
      } else if (event.key === 'Tab' && !this.tabLeaves && !event.shiftKey) {
        event.preventDefault();
        document.execCommand?.('insertText', false, '    ') ||
          this.text.setRangeText('    ', this.text.selectionStart, this.text.selectionEnd, 'end');
      } else {
        this.tabLeaves = false;
      }
    });
    this.runButton.addEventListener('click', () => this.runEdit());
    this.backButton.addEventListener('click', () => this.back());
    this.nothingButton.addEventListener('click', () => this.fromNothing());
    this.toggleButton.addEventListener('click', () => this.#toggle());
  }

  get open() {
    return this.#name !== null;
  }

  get name() {
    return this.#name;
  }

  get source() {
    return this.text.value;
  }

  // The programs whose edits compile with the frame's header precompiled.
  get precompiled() {
    return this.#compiler.precompiled;
  }

  // Opens the editor on the figure `name`: on `text` when given (a link's),
  // else on the edit kept for it, else on its source.
  async show(name, text = null) {
    this.#name = name;
    this.#compiler.prepare({ suspendable: this.suspendable });
    const response = await fetch(`figures/${name}.cpp`);
    if (!response.ok) throw new Error(`figures/${name}.cpp could not be fetched`);
    this.#original = await response.text();
    if (this.#name !== name) return;
    this.text.value = text ?? localStorage.getItem(kept(name)) ?? this.#original;
    this.#numbers();
    this.#showSaid('');
    this.#clearCompare();
    this.target.hidden = true;
    this.#page.source.hidden = true;
    this.#page.container.hidden = false;
    this.say(
      this.text.value === this.#original
        ? 'Change the loops, then “Run the edit” (Ctrl-Enter).'
        : 'Your edit, as you left it. “Back to the original” sets it aside.',
    );
    this.text.focus();
  }

  // The exercise: the figure's main with an empty lambda, to fill in until
  // the screen is the original's, which shows beside it (for 4 rows, or
  // the row count last read).
  async fromNothing(rowsShown = 4) {
    const name = this.#name;
    if (name === null) return;
    const prompt = this.#original.match(/frame::run\(argc, argv, ("(?:[^"\\]|\\.)*")/)?.[1];
    const asks = prompt !== undefined;
    this.text.value = [
      `// ${name}: draw the figure shown beside, from nothing.`,
      '#include <cstdlib>',
      '',
      '#include "frame/frame.hpp"',
      '',
      'int main(int argc, char** argv)',
      '{',
      asks
        ? `    return frame::run(argc, argv, ${prompt}, [](auto& out, int n) {`
        : '    return frame::run(argc, argv, [](auto& out) {',
      '        ',
      '    });',
      '}',
      '',
    ].join('\n');
    this.#numbers();
    this.#save();
    this.#showSaid('');
    this.#clearCompare();
    const line = this.text.value.split('\n').slice(0, 8).join('\n').length + 9;
    this.text.focus();
    this.text.setSelectionRange(line, line);
    this.say(
      'Write the loops that draw the figure beside; “Run the edit” marks the cells that differ.',
    );
    this.targetCaption.textContent = asks
      ? `The figure to draw, for ${rowsShown} rows:`
      : 'The figure to draw:';
    this.targetScreen.textContent = '…';
    this.target.hidden = false;
    try {
      const screen = await this.originalScreen(name, asks ? rowsShown : null);
      if (this.#name === name)
        this.targetScreen.textContent = screen
          .map((l) => l.trimEnd())
          .join('\n')
          .replace(/\n+$/, '');
    } catch (error) {
      this.targetScreen.textContent = `(The original could not run: ${error.message}.)`;
    }
  }

  // Back to the figure as it is: the edit forgotten, the original run.
  back() {
    const name = this.#name;
    if (name === null) return;
    this.text.value = this.#original;
    localStorage.removeItem(kept(name));
    this.close();
    this.#page.restore(name);
  }

  // The editor put away (another program was picked): the edit stays kept.
  close() {
    clearTimeout(this.#saveTimer);
    if (this.#name !== null && this.text.value !== this.#original) this.#save();
    this.#name = null;
    this.#clearCompare();
    this.target.hidden = true;
    this.#page.container.hidden = true;
    this.#page.source.hidden = false;
  }

  // Why an edit's run failed, in words (a trap's).
  failure(error) {
    return failureInWords(error.message);
  }

  say(text) {
    this.state.textContent = text;
  }

  #save() {
    if (this.#name === null) return;
    try {
      if (this.text.value === this.#original) localStorage.removeItem(kept(this.#name));
      else localStorage.setItem(kept(this.#name), this.text.value);
    } catch {
      // Storage full or refused: the edit lives on in the page.
    }
  }

  // The line numbers beside the text, as many as its lines.
  #numbers() {
    const count = this.text.value.split('\n').length;
    if (this.gutter.dataset.count === String(count)) return;
    this.gutter.dataset.count = String(count);
    this.gutter.textContent = Array.from({ length: count }, (_, i) => i + 1).join('\n');
    this.text.rows = count + 1;
    this.gutter.style.setProperty('--number', `${String(count).length}ch`);
  }

  // The compiler's bytes as they come (unpacked: the server may send them
  // compressed, to a fifth or less).
  #progress(done, total) {
    if (done >= total) {
      if (!this.fetching.hidden) this.say(this.compiling ? 'Compiling…' : 'The compiler is here.');
      this.fetching.hidden = true;
      return;
    }
    this.fetching.hidden = false;
    this.fetching.max = total;
    this.fetching.value = done;
    const mb = (bytes) => (bytes / 1e6).toFixed(1);
    this.say(`Fetching the compiler: ${mb(done)} of ${mb(total)} MB…`);
  }

  // Compiles the text and runs it in the terminal.
  async runEdit() {
    const name = this.#name;
    if (name === null) return;
    this.#save();
    this.#clearCompare();
    this.runButton.disabled = true;
    this.compiling = true;
    if (this.fetching.hidden) this.say('Compiling…');
    const started = performance.now();
    let result;
    try {
      result = await this.#compiler.compile(name, this.text.value, {
        suspendable: this.suspendable,
        precompile: this.precompile,
      });
    } catch (error) {
      this.say(`The compiler could not run: ${error.message}. “Run the edit” tries again.`);
      return;
    } finally {
      this.runButton.disabled = false;
      this.compiling = false;
    }
    if (this.#name !== name) return;
    this.times = { ...result.times, total: performance.now() - started };
    this.#showSaid(result.said);
    if (!result.module) {
      const places = placesIn(result.said, `figures/${name}.cpp`).filter((p) => p.kind !== 'note');
      const first = places.find((p) => p.kind !== 'warning');
      this.say(
        first
          ? `It does not compile: line ${first.line}, column ${first.column}: ${first.text}`
          : 'It does not compile: the compiler says why below.',
      );
      return;
    }
    this.say(
      this.#page.stepping()
        ? 'Your edit runs in the terminal (an edited program runs without stepping for now).'
        : 'Your edit runs in the terminal.',
    );
    this.#page.link(await packed(this.text.value));
    this.#page.run(name, result.module).catch(() => {});
  }

  // The compiler's words under the text, each diagnostic of the edit's
  // file a button that puts the caret at its line and column, its line
  // marked beside the numbers.
  #showSaid(said) {
    this.said.replaceChildren();
    this.lineMarks.replaceChildren();
    this.said.hidden = said === '';
    if (said === '') return;
    const file = `figures/${this.#name}.cpp`;
    const places = placesIn(said, file);
    const list = make('ul');
    for (const place of places.filter((p) => p.kind !== 'note')) {
      const go = make('button', {
        type: 'button',
        className: `edit-place ${place.kind.replace(' ', '-')}`,
        textContent: `Line ${place.line}, column ${place.column}: ${place.text}`,
      });
      go.addEventListener('click', () => this.#goTo(place));
      const item = make('li');
      item.append(go);
      list.append(item);
      const mark = make('div', { className: `edit-line-mark ${place.kind.replace(' ', '-')}` });
      mark.style.setProperty('--line', String(place.line - 1));
      mark.style.setProperty('--column', String(place.column - 1));
      this.lineMarks.append(mark);
    }
    const words = make('pre', { className: 'edit-words', textContent: said.slice(0, 20000) });
    if (places.length > 0) this.said.append(list);
    this.said.append(words);
  }

  #goTo({ line, column }) {
    const lines = this.text.value.split('\n');
    let at = 0;
    for (let i = 0; i < Math.min(line - 1, lines.length); i++) at += lines[i].length + 1;
    at += Math.min(column - 1, lines[line - 1]?.length ?? 0);
    this.text.focus();
    this.text.setSelectionRange(at, at);
  }

  // A run the page shows changed (app.js tells of every change): an edit's
  // run, once its figure is drawn (its key wait, or its end), is compared
  // with the original's for the same answer.
  runChanged(run) {
    if (this.#edited !== null && run !== this.#edited && run.current) this.#clearCompare();
    if (!run.edited || this.#name !== run.name) return;
    if (this.#edited === run) {
      this.#toggleReady(run);
      return;
    }
    if (run.state === 'failed') {
      this.say(
        `Your edit stopped: ${failureInWords(run.error.message)}. “Run the edit” runs it again.`,
      );
      return;
    }
    if (run.keyWait || (run.state === 'ended' && run.status === 0)) {
      this.#edited = run;
      this.#compare(run);
    }
  }

  async #compare(run) {
    await run.output.drained();
    await this.#page.screen.settled();
    if (this.#edited !== run || !run.current) return;
    const edited = cellsOf(this.#page.terminal);
    let original;
    try {
      original = await this.originalScreen(run.name, run.rows);
    } catch (error) {
      this.compareText.textContent = `The original could not run to compare: ${error.message}.`;
      this.compared.hidden = false;
      this.toggleButton.hidden = true;
      return;
    }
    if (this.#edited !== run || !run.current) return;
    const { runs, count } = differences(edited, original);
    this.#screens = { edited, original, runs, count, showing: 'edited' };
    this.#marks.show(runs);
    const answer = run.rows === null ? '' : ` for ${run.rows} rows`;
    this.compareText.textContent =
      count === 0
        ? `The screen is the original's${answer}: no cell differs.`
        : `${count} ${count === 1 ? 'cell differs' : 'cells differ'} from the original${answer} (marked on the screen).`;
    this.compared.hidden = false;
    this.toggleButton.hidden = count === 0;
    this.#toggleReady(run);
  }

  // The original's screen may be shown once the edit's run draws no more.
  #toggleReady(run) {
    this.toggleButton.disabled = !(run.keyWait || !run.live);
  }

  // The 80x25 cells of the original program's screen once it has drawn
  // for `rowsRead` (null: a program that asks nothing): it runs on a
  // terminal of its own that the page does not show.
  async originalScreen(name, rowsRead) {
    const terminal = new Terminal({ cols: columns, rows, scrollback: 0, allowProposedApi: false });
    const screen = new Screen(terminal);
    let drawn;
    const waiting = new Promise((done) => {
      drawn = done;
    });
    const run = new Run({
      screen,
      workers: this.#page.workers,
      name,
      typed: rowsRead === null ? '' : `${rowsRead}\r`,
      module: () => this.#page.moduleOf(name),
      onChange: (changed) => {
        if (changed.keyWait || !changed.live) drawn();
      },
    });
    const ended = run.start();
    try {
      await Promise.race([waiting, ended]);
      await run.output.drained();
      await screen.settled();
      return cellsOf(terminal);
    } finally {
      run.replace();
      ended.catch(() => {}).finally(() => terminal.dispose());
    }
  }

  #toggle() {
    const screens = this.#screens;
    if (!screens) return;
    screens.showing = screens.showing === 'edited' ? 'original' : 'edited';
    const original = screens.showing === 'original';
    this.#page.screen.write(drawing(original ? screens.original : screens.edited));
    this.toggleButton.textContent = original ? 'Show the edit' : 'Show the original';
    this.toggleButton.setAttribute('aria-pressed', String(original));
    this.#marks.show(screens.runs);
  }

  #clearCompare() {
    this.#edited = null;
    this.#screens = null;
    this.#marks.clear();
    this.compared.hidden = true;
    this.toggleButton.textContent = 'Show the original';
    this.toggleButton.setAttribute('aria-pressed', 'false');
  }
}

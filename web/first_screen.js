// The terminal's first screen, drawn by the page itself from its first
// bytes while the terminal widget (xterm.js) loads: the first program's own
// output, as far as it is plain text (clear screen, cursor home, text, CR
// and LF), on 80x25 cells of the widget's font, size and colours, exactly
// where the widget will be. It holds the focus and gives the keys typed on
// it to the program; the widget takes over once it has opened (web/app.js).
// Anything else in the output waits for the widget.
(() => {
  const columns = 80;
  const rows = 25;

  // The screen's text and cursor as the output leaves them, for as long as
  // the output is understood.
  class ScreenText {
    lines = Array.from({ length: rows }, () => ' '.repeat(columns));
    x = 0; // columns when a character has just been written in the last
    y = 0;
    understood = true;
    #escape = null; // the control sequence begun, after its ESC

    // Takes what the program wrote next; false (from then on) once it holds
    // something not understood, the text kept as it was before it.
    write(bytes) {
      for (let i = 0; this.understood && i < bytes.length; i++) {
        const byte = bytes[i];
        if (this.#escape !== null) this.#control(byte);
        else if (byte === 0x1b) this.#escape = '';
        else if (byte === 0x0d) this.x = 0;
        else if (byte === 0x0a && this.y < rows - 1) this.y += 1;
        else if (byte >= 0x20 && byte < 0x7f && this.x < columns) {
          const line = this.lines[this.y];
          this.lines[this.y] =
            line.slice(0, this.x) + String.fromCharCode(byte) + line.slice(this.x + 1);
          this.x += 1;
        } else {
          // Another control, a byte past ASCII, a line that would scroll
          // the screen or wrap.
          this.understood = false;
        }
      }
      return this.understood;
    }

    // CSI sequences: the screen cleared (2J), the cursor home (H, 1;1H),
    // and attributes that leave plain text as it is (m with 0 or 25).
    #control(byte) {
      const char = String.fromCharCode(byte);
      if (this.#escape === '') {
        this.#escape = char === '[' ? '[' : null;
        this.understood = char === '[';
        return;
      }
      if (byte >= 0x30 && byte <= 0x3f && this.#escape.length < 16) {
        this.#escape += char;
        return;
      }
      const parameters = this.#escape.slice(1);
      this.#escape = null;
      if (char === 'J' && parameters === '2') {
        this.lines.fill(' '.repeat(columns));
      } else if (char === 'H' && ['', '1', '1;1'].includes(parameters)) {
        this.x = 0;
        this.y = 0;
      } else if (char !== 'm' || !parameters.split(';').every((p) => ['', '0', '25'].includes(p))) {
        this.understood = false;
      }
    }
  }

  // The widget's cell as it measures it (its DOM renderer at this device
  // pixel ratio), so that the rows and columns fall where its will.
  function cellOf(fontFamily, fontSize) {
    const context = document.createElement('canvas').getContext('2d');
    context.font = `${fontSize}px ${fontFamily}`;
    const metrics = context.measureText('W');
    const ratio = window.devicePixelRatio || 1;
    const charHeight = Math.ceil(
      (metrics.fontBoundingBoxAscent + metrics.fontBoundingBoxDescent) * ratio,
    );
    return {
      glyph: metrics.width,
      width: Math.round(metrics.width * ratio * columns) / ratio,
      height: Math.round((charHeight * rows) / ratio) / rows,
    };
  }

  // The screen in the page: a list of 25 rows as the widget's accessibility
  // tree has them, the cursor a cell of its own.
  class FirstScreen {
    text = new ScreenText();
    element;
    #rows = [];

    // `parent` the element the widget will open in; `key(data)` is given
    // each key typed, as the widget would give it.
    constructor({ parent, fontFamily, fontSize, foreground, background, key }) {
      const cell = cellOf(fontFamily, fontSize);
      const element = document.createElement('div');
      element.id = 'first-screen';
      element.setAttribute('role', 'list');
      element.setAttribute('aria-label', 'Terminal screen');
      element.tabIndex = 0;
      Object.assign(element.style, {
        width: `${cell.width}px`,
        height: `${cell.height * rows}px`,
        fontFamily,
        fontSize: `${fontSize}px`,
        lineHeight: `${cell.height}px`,
        letterSpacing: `${cell.width / columns - cell.glyph}px`,
        color: foreground,
        background,
      });
      for (let y = 0; y < rows; y++) {
        const row = document.createElement('div');
        row.setAttribute('role', 'listitem');
        row.style.height = `${cell.height}px`;
        this.#rows.push(row);
      }
      element.append(...this.#rows);
      element.addEventListener('keydown', (event) => {
        const data = dataOf(event);
        if (data === null) return;
        event.preventDefault();
        key(data);
      });
      parent.append(element);
      this.element = element;
      this.#draw();
    }

    // Draws what the program wrote next; false once the screen can no
    // longer follow the output (it keeps what it showed).
    write(bytes) {
      const understood = this.text.write(bytes);
      this.#draw();
      return understood;
    }

    focus() {
      this.element.focus({ preventScroll: true });
    }

    // The widget has opened in its place: the screen stays over it, out of
    // the accessibility tree, until the widget shows what it showed.
    handOver() {
      this.element.classList.add('handed-over');
      this.element.setAttribute('aria-hidden', 'true');
      this.element.tabIndex = -1;
    }

    dispose() {
      this.element.remove();
    }

    #draw() {
      const { lines, x, y } = this.text;
      const at = Math.min(x, columns - 1);
      for (let row = 0; row < rows; row++) {
        const line = lines[row].replace(/ +$/, '');
        if (row !== y) {
          this.#rows[row].textContent = line;
          continue;
        }
        const cursor = document.createElement('span');
        cursor.className = 'first-screen-cursor';
        cursor.textContent = lines[row][at];
        this.#rows[row].replaceChildren(
          lines[row].slice(0, at),
          cursor,
          lines[row].slice(at + 1).replace(/ +$/, ''),
        );
      }
    }
  }

  // The keys as the widget gives them to the program (its default modes),
  // those a program at its prompt takes; null for the others.
  const named = {
    Enter: '\r',
    Backspace: '\x7f',
    Escape: '\x1b',
    ArrowUp: '\x1b[A',
    ArrowDown: '\x1b[B',
    ArrowRight: '\x1b[C',
    ArrowLeft: '\x1b[D',
    Home: '\x1b[H',
    End: '\x1b[F',
    Insert: '\x1b[2~',
    Delete: '\x1b[3~',
    PageUp: '\x1b[5~',
    PageDown: '\x1b[6~',
    F1: '\x1bOP',
    F2: '\x1bOQ',
    F3: '\x1bOR',
    F4: '\x1bOS',
    F5: '\x1b[15~',
    F6: '\x1b[17~',
    F7: '\x1b[18~',
    F8: '\x1b[19~',
    F9: '\x1b[20~',
    F10: '\x1b[21~',
    F11: '\x1b[23~',
    F12: '\x1b[24~',
  };
  function dataOf(event) {
    if (event.isComposing || event.metaKey || event.altKey) return null;
    const { key } = event;
    if (event.ctrlKey) {
      return /^[a-z]$/i.test(key)
        ? String.fromCharCode(key.toLowerCase().charCodeAt(0) - 96)
        : null;
    }
    if (key.length === 1) return key;
    return event.shiftKey && key !== 'Enter' ? null : (named[key] ?? null);
  }

  window.figuresFirstScreen = { FirstScreen, ScreenText, dataOf };
})();

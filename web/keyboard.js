// What the user types, as xterm.js's onData gives it, kept until the
// program reads it; the interrupt key (Ctrl-C) goes to `interrupt` instead
// when that takes it.
const encoder = new TextEncoder();
const interruptKey = 3;

export class Keyboard {
  #wake = null;

  constructor() {
    this.bytes = []; // typed, not yet read
    this.interrupt = null; // () => true when it took the interrupt key
  }

  push(text) {
    for (const byte of encoder.encode(text)) {
      if (byte !== interruptKey || !this.interrupt?.()) this.bytes.push(byte);
    }
    this.#wake?.();
  }

  // Takes up to `size` bytes typed.
  take(size) {
    return this.bytes.splice(0, size);
  }

  // Resolves at the next push, or after timeoutMs (negative: never).
  typed(timeoutMs = -1) {
    return new Promise((resolve) => {
      const done = () => {
        clearTimeout(timer);
        this.#wake = null;
        resolve();
      };
      const timer = timeoutMs >= 0 ? setTimeout(done, timeoutMs) : undefined;
      this.#wake = done;
    });
  }
}

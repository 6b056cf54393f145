// The frame's imports of the page (module "figures": frame/platform/web/page.hpp,
// frame/platform/web/step.hpp), on a Process of web/driver.js: the output,
// the keys, the key wait's mode, the row count read, a clock, and a stepped
// run's calls. The read and the key wait wait first on the gate, when a
// stepped run has one.

// How long the program runs before it lets its thread go on (take a key,
// a Stop, hand over what it wrote), in milliseconds.
const slice = 100;

const nextTurn = () => new Promise((resolve) => setTimeout(resolve, 0));

export function pageImports(program, { keyboard, onKeyWait, onRowCount, gate }) {
  let raw = false; // the key wait's mode: the interrupt key is a key there
  const memory = (at, size) => new Uint8Array(program.memory(), at, size);
  // The gate's hold before a wait for keys (undefined: none); once rewound,
  // the import answers as it would.
  const held = () => (gate && !program.rewinding ? gate.input() : undefined);
  const typed = () => keyboard.bytes.length > 0;
  const imports = {
    // Standard output and error. The program waits while the terminal is
    // behind, and lets its thread go on when it has run for a slice.
    write: (fd, pointer, size) => {
      let behind;
      program.wait(
        () => {
          behind = program.write(memory(pointer, size));
          return !(behind instanceof Promise) && performance.now() - program.ran < slice;
        },
        () => 0,
        () => behind ?? nextTurn(),
      );
    },
    key_mode: (isRaw) => {
      if ((isRaw !== 0) !== raw) {
        raw = isRaw !== 0;
        onKeyWait?.(raw);
      }
    },
    read: (pointer, size) => {
      const hold = held();
      return program.wait(
        () => !hold && typed(),
        () => {
          const taken = keyboard.take(size);
          memory(pointer, taken.length).set(taken);
          return taken.length;
        },
        async () => {
          await hold;
          if (!typed()) await keyboard.typed();
        },
      );
    },
    wait_input: (timeoutMs) => {
      const hold = held();
      return program.wait(
        () => !hold && (typed() || timeoutMs === 0),
        () => (typed() ? 1 : 0),
        async () => {
          await hold;
          if (!typed() && timeoutMs !== 0) await keyboard.typed(timeoutMs);
        },
      );
    },
    row_count: (rows) => onRowCount?.(rows),
    // Step mode (the calls below are the stepped figure's only).
    stepping: () => (gate ? 1 : 0),
    step: (line, pointer, count) => {
      let hold;
      program.wait(
        () => {
          hold = gate.call(line, new Int32Array(program.memory(), pointer, count).slice());
          return !(hold instanceof Promise);
        },
        () => 0,
        () => hold,
      );
    },
    now: () => performance.now(),
  };
  return { imports, raw: () => raw };
}

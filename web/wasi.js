// The WASI calls the C library makes (module wasi_snapshot_preview1): the
// arguments, an empty environment, the clocks, random bytes, standard
// output and error, and the exit; anything else is not there. `program`
// gives the memory (`memory()`), the arguments' bytes (`argv`), where the
// output goes (`write(bytes)`) and how the exit leaves (`exit(status)`).
const ENOSYS = 52; // "not implemented"
const EBADF = 8; // "bad descriptor"

export function wasiImports(program) {
  const view = () => new DataView(program.memory());
  const bytes = (at, size) => new Uint8Array(program.memory(), at, size);
  const { argv } = program;
  const calls = {
    args_sizes_get(countAt, sizeAt) {
      view().setUint32(countAt, argv.length, true);
      view().setUint32(
        sizeAt,
        argv.reduce((sum, arg) => sum + arg.length, 0),
        true,
      );
      return 0;
    },
    args_get(pointersAt, stringsAt) {
      for (const [i, arg] of argv.entries()) {
        view().setUint32(pointersAt + 4 * i, stringsAt, true);
        bytes(stringsAt, arg.length).set(arg);
        stringsAt += arg.length;
      }
      return 0;
    },
    environ_sizes_get(countAt, sizeAt) {
      view().setUint32(countAt, 0, true);
      view().setUint32(sizeAt, 0, true);
      return 0;
    },
    environ_get: () => 0,
    clock_time_get(id, precision, timeAt) {
      const ms = id === 0 ? Date.now() : performance.now(); // realtime, else monotonic
      view().setBigUint64(timeAt, BigInt(Math.round(ms * 1e6)), true);
      return 0;
    },
    fd_write(fd, iovsAt, count, writtenAt) {
      if (fd !== 1 && fd !== 2) return EBADF;
      let total = 0;
      for (let i = 0; i < count; i++) {
        const at = view().getUint32(iovsAt + 8 * i, true);
        const size = view().getUint32(iovsAt + 8 * i + 4, true);
        program.write(bytes(at, size));
        total += size;
      }
      view().setUint32(writtenAt, total, true);
      return 0;
    },
    random_get(at, size) {
      crypto.getRandomValues(bytes(at, size));
      return 0;
    },
    proc_exit(status) {
      program.exit(status);
    },
  };
  return new Proxy(calls, { get: (known, name) => known[name] ?? (() => ENOSYS) });
}

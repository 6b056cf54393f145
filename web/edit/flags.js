// How the page builds an edited figure, shared by the site's build of the
// frame's archive (build_frame.mjs, in node) and the page's compile worker
// (compile_worker.js), so that both use one compiler the same way.
//
// In the compiler's files: the project's headers under /frame (and the
// catalogue's rows under /catalogue), the figure as /figures/NAME.cpp, the
// frame's archive as /lib/libframe.a; the C and C++ libraries under /usr.

export const compileFlags = [
  '--target=wasm32-wasip1',
  '-std=c++20',
  '-O2',
  '-fno-exceptions',
  '-fno-rtti',
  '-D_WASI_EMULATED_SIGNAL',
  // The C++ library's failed checks end the program here, as the library's
  // own handler would, without the library (the programs link none).
  '-D_LIBCPP_VERBOSE_ABORT(...)=__builtin_abort()',
  '-I/',
  '-I/catalogue',
  '-fno-color-diagnostics',
];

// As the site's programs are linked (frame/platform/web/CMakeLists.txt):
// no C++ library, the stack first in memory, 64 KiB of it.
export const linkFlags = [
  '--target=wasm32-wasip1',
  '-nostdlib++',
  '-Wl,--gc-sections',
  '-Wl,--stack-first',
  '-Wl,-z,stack-size=65536',
];

// The frame's imports that wait for the page: where a module without the
// browser's own suspensions is made suspendable.
export const waitingImports = [
  'figures.read',
  'figures.wait_input',
  'figures.write',
  'figures.step',
];

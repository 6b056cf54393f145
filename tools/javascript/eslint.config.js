// The JavaScript's lint (tools/check-format.sh): ESLint's recommended rules,
// the page's scripts in a browser, the site's build scripts (.mjs), the
// tests and the benchmark in node with the functions they hand to the page,
// the build's tools in node.
import js from '@eslint/js';
import globals from 'globals';

export default [
  js.configs.recommended,
  {
    files: ['web/**/*.js'],
    languageOptions: { globals: globals.browser },
  },
  {
    files: ['web/**/*.mjs', 'tests/web/**/*.mjs', 'bench/web/**/*.mjs'],
    languageOptions: { globals: { ...globals.node, ...globals.browser } },
  },
  {
    files: ['tools/*.mjs', 'tests/step_copy/*.mjs'],
    languageOptions: { globals: globals.node },
  },
];

// A file brotli-compressed, as a server that sends compressed files beside
// the plain ones (a .br) serves it: node brotli.mjs FILE OUT.
import { mkdir, readFile, writeFile } from 'node:fs/promises';
import { dirname } from 'node:path';
import { constants, brotliCompress } from 'node:zlib';
import { promisify } from 'node:util';

const [from, to] = process.argv.slice(2);
const bytes = await readFile(from);
// Quality 9 with a 16 MiB window: the compiler's 74 MB in about 14 s, a
// sixth larger than at quality 11, which takes ten times as long.
const packed = await promisify(brotliCompress)(bytes, {
  params: {
    [constants.BROTLI_PARAM_QUALITY]: 9,
    [constants.BROTLI_PARAM_LGWIN]: 24,
    [constants.BROTLI_PARAM_SIZE_HINT]: bytes.length,
  },
});
await mkdir(dirname(to), { recursive: true });
await writeFile(to, packed);

// node licenses.mjs META.json OUT.txt: the licences of the npm packages
// that esbuild bundled into the page's script (META is its metafile), each
// under its package's name and version, for the page to ship beside it.
import fs from 'node:fs';
import path from 'node:path';

const [metafile, out] = process.argv.slice(2);
const folders = new Set();
for (const input of Object.keys(JSON.parse(fs.readFileSync(metafile, 'utf8')).inputs)) {
  const match = /^(.*node_modules\/(?:@[^/]+\/)?[^/]+)\//.exec(input);
  if (match) {
    folders.add(match[1]);
  }
}
const parts = [...folders].sort().map((folder) => {
  const {name, version} = JSON.parse(fs.readFileSync(path.join(folder, 'package.json'), 'utf8'));
  const licence = fs.readdirSync(folder).find((file) => /^licen[cs]e/i.test(file));
  if (!licence) {
    throw new Error(`${name} ships no licence file`);
  }
  return `== ${name} ${version} ==\n\n${fs.readFileSync(path.join(folder, licence), 'utf8').trim()}\n`;
});
fs.writeFileSync(out, `The page's script bundles these packages.\n\n${parts.join('\n')}`);

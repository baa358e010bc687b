// The page around the interpreters: the files and their editor, the choice
// of program, example and the file that runs, Run and Stop, the input box,
// the output pane, the canvas and links to share. The programs run in a
// worker (worker.js), so that the page stays responsive; Stop ends a run by
// ending that worker and starting another. A second worker checks the
// files as they are edited (editor/diagnostics.js).
import {editorState, editorView, renamedState} from './editor/editor.js';
import {Checker, showReports} from './editor/diagnostics.js';

const LINES_SHOWN = 10000;
const ACTIVE = ['running', 'waiting', 'canvas'];
// A script file larger than this stays out of the editor, whose layout of
// a text of many megabytes takes the browser many seconds.
const EDITOR_LARGEST = 2 << 20;

const $ = (id) => document.getElementById(id);

const defaultNames = {
  'line-interpreter': 'prog.a',
  'semicolon-interpreter': 'prog.semi',
  'semicolon-interpreter-core': 'prog.semi',
};

function countNewlines(text) {
  let count = 0;
  for (let at = text.indexOf('\n'); at !== -1; at = text.indexOf('\n', at + 1)) {
    count++;
  }
  return count;
}

// Standard output and standard error as they arrive, kept whole for the
// downloads; the pane shows the last LINES_SHOWN lines, added once a frame
// so that a flood of output cannot hold up the page.
class OutputPane {
  constructor(pre, note) {
    this.pre = pre;
    this.note = note;
    this.reset();
  }

  reset() {
    this.pre.textContent = '';
    this.parts = {stdout: [], stderr: []};
    this.decoders = {stdout: new TextDecoder(), stderr: new TextDecoder()};
    this.pending = [];
    this.spans = [];
    this.lineCount = 0;
    this.dropped = 0;
    this.note.hidden = true;
  }

  add(stream, bytes) {
    this.parts[stream].push(bytes);
    this.queue(stream, this.decoders[stream].decode(bytes, {stream: true}));
  }

  // What the user typed while the run waited, shown where it was read.
  typed(line) {
    this.queue('typed', line + '\n');
  }

  finish() {
    for (const stream of ['stdout', 'stderr']) {
      this.queue(stream, this.decoders[stream].decode());
    }
  }

  bytes(stream) {
    const parts = this.parts[stream];
    const all = new Uint8Array(parts.reduce((sum, part) => sum + part.length, 0));
    let at = 0;
    for (const part of parts) {
      all.set(part, at);
      at += part.length;
    }
    return all;
  }

  blob(stream) {
    return new Blob(this.parts[stream], {type: 'text/plain;charset=utf-8'});
  }

  queue(kind, text) {
    if (!text) {
      return;
    }
    const last = this.pending[this.pending.length - 1];
    if (last && last.kind === kind) {
      last.text += text;
    } else {
      this.pending.push({kind, text});
    }
    if (!this.scheduled) {
      this.scheduled = true;
      requestAnimationFrame(() => this.render());
    }
  }

  render() {
    this.scheduled = false;
    const pre = this.pre;
    const atBottom = pre.scrollTop + pre.clientHeight >= pre.scrollHeight - 4;
    for (const {kind, text} of this.pending) {
      const span = document.createElement('span');
      span.className = kind;
      span.textContent = text;
      pre.append(span);
      const lines = countNewlines(text);
      this.spans.push({span, lines});
      this.lineCount += lines;
    }
    this.pending = [];
    this.trim();
    if (atBottom) {
      pre.scrollTop = pre.scrollHeight;
    }
  }

  // Drops the oldest lines beyond LINES_SHOWN.
  trim() {
    let excess = this.lineCount - LINES_SHOWN;
    while (excess > 0 && this.spans.length > 0) {
      const first = this.spans[0];
      let cut = Math.min(excess, first.lines);
      if (first.lines < excess) {
        first.span.remove();
        this.spans.shift();
      } else {
        const text = first.span.textContent;
        let at = -1;
        for (let k = 0; k < cut; k++) {
          at = text.indexOf('\n', at + 1);
        }
        const rest = text.slice(at + 1);
        if (rest) {
          first.span.textContent = rest;
          first.lines -= cut;
        } else {
          first.span.remove();
          this.spans.shift();
        }
      }
      this.lineCount -= cut;
      this.dropped += cut;
      excess -= cut;
    }
    if (this.dropped > 0) {
      this.note.hidden = false;
      this.note.textContent = `The first ${this.dropped.toLocaleString('en')} lines are not shown; ` +
        'the downloads hold the whole output.';
    }
  }
}

// A one-pixel line from pixel to pixel, both ends included, as runs of
// pixels in a row (or a column, for a steep line).
function drawLine(context, x0, y0, x1, y1) {
  const steep = Math.abs(y1 - y0) > Math.abs(x1 - x0);
  if (steep) {
    [x0, y0, x1, y1] = [y0, x0, y1, x1];
  }
  if (x0 > x1) {
    [x0, y0, x1, y1] = [x1, y1, x0, y0];
  }
  const dx = x1 - x0;
  const dy = Math.abs(y1 - y0);
  const step = y0 < y1 ? 1 : -1;
  const run = (from, to, y) => {
    if (steep) {
      context.fillRect(y, from, 1, to - from + 1);
    } else {
      context.fillRect(from, y, to - from + 1, 1);
    }
  };
  let error = dx >> 1;
  let y = y0;
  let start = x0;
  for (let x = x0; x <= x1; x++) {
    error -= dy;
    if (error < 0 || x === x1) {
      run(start, x, y);
      y += step;
      error += dx;
      start = x + 1;
    }
  }
}

// The canvas library's window: white surface, black lines (already clipped
// to the surface by the program), the title above, and a close button.
const canvasWindow = {
  show(width, height, title, lines) {
    const canvas = $('canvas');
    canvas.width = width;
    canvas.height = height;
    const context = canvas.getContext('2d', {alpha: false});
    context.fillStyle = '#fff';
    context.fillRect(0, 0, width, height);
    context.fillStyle = '#000';
    for (let i = 0; i + 3 < lines.length; i += 4) {
      drawLine(context, lines[i], lines[i + 1], lines[i + 2], lines[i + 3]);
    }
    $('canvas-title').textContent = title;
    document.title = `${title} – Toy interpreters`;
    $('canvas-window').hidden = false;
    $('canvas-close').focus();
  },
  savePng() {
    $('canvas').toBlob((blob) => download(blob, `${$('canvas-title').textContent || 'canvas'}.png`), 'image/png');
  },
  hide() {
    $('canvas-window').hidden = true;
    document.title = 'Toy interpreters';
  },
};

// The worker and the state of the run in it.
class Runner {
  constructor(output) {
    this.output = output;
    this.spawn();
  }

  spawn() {
    // ?wait=asyncify runs the programs built for browsers without JSPI.
    this.worker = new Worker(`worker.js${window.location.search}`);
    this.worker.onmessage = (event) => this.receive(event.data);
    this.worker.onerror = (event) => {
      event.preventDefault();
      this.end('crashed', `the worker failed: ${event.message}`);
    };
    this.worker.postMessage({type: 'load', program: $('program').value});
  }

  start(program, main, files, input) {
    this.output.reset();
    canvasWindow.hide();
    this.setState('running', 'running…');
    this.worker.postMessage({type: 'run', program, main, files, input});
  }

  get active() {
    return ACTIVE.includes($('status').dataset.state);
  }

  // From any state of a run: the canvas and the prompts go with the worker.
  stop() {
    this.worker.terminate();
    canvasWindow.hide();
    this.end('stopped', 'stopped');
    this.spawn();
  }

  send(message) {
    this.worker.postMessage(message);
  }

  receive(message) {
    switch (message.type) {
      case 'stdout':
      case 'stderr':
        this.output.add(message.type, message.bytes);
        break;
      case 'waiting':
        this.setState('waiting', 'waiting for a line of input');
        $('waiting').hidden = false;
        $('line').focus();
        break;
      case 'canvas':
        this.setState('canvas', 'showing the canvas: close it to go on');
        canvasWindow.show(message.width, message.height, message.title, message.lines);
        break;
      case 'exit':
        this.end('done', `exit status ${message.status}`, message.status);
        break;
      case 'crash':
        this.end('crashed', `the program crashed: ${message.message}`);
        break;
    }
  }

  hidePrompts() {
    $('waiting').hidden = true;
  }

  setState(state, text, exitStatus) {
    const status = $('status');
    status.dataset.state = state;
    status.textContent = text;
    if (exitStatus === undefined) {
      delete status.dataset.exitStatus;
    } else {
      status.dataset.exitStatus = String(exitStatus);
    }
    status.classList.toggle('failed', exitStatus !== undefined && exitStatus !== 0);
    const active = ACTIVE.includes(state);
    $('run').disabled = active;
    $('stop').disabled = !active;
    $('download-stdout').disabled = active;
    $('download-stderr').disabled = active;
  }

  end(state, text, exitStatus) {
    this.hidePrompts();
    this.output.finish();
    this.setState(state, text, exitStatus);
  }
}


const encoder = new TextEncoder();
const decoder = new TextDecoder();

// Line-dialect scripts end in .a; a semicolon script that names the core
// program in its first line is for that one.
function programFor(name, text) {
  if (name.endsWith('.a')) {
    return 'line-interpreter';
  }
  return /semicolon-interpreter-core/.test(text.split('\n', 1)[0]) ? 'semicolon-interpreter-core'
    : 'semicolon-interpreter';
}

// Why a file may not take a name, or null when it may: a path relative to
// the program's folder, whose folders hold no other file's name.
function nameRefused(name, others) {
  if (name === '') {
    return 'a file needs a name';
  }
  if (name.startsWith('/') || name.includes('\0')) {
    return `"${name}": a name is a path inside the program's folder`;
  }
  if (name.split('/').some((part) => part === '' || part === '.' || part === '..')) {
    return `"${name}": a name holds no empty part, "." or ".."`;
  }
  for (const other of others) {
    if (other === name) {
      return `"${name}": another file has this name`;
    }
    if (other.startsWith(`${name}/`) || name.startsWith(`${other}/`)) {
      return `"${name}": "${other}" cannot be a file and a folder`;
    }
  }
  return null;
}

// The page's files, written into the program's folder for every run. A file
// keeps the bytes it was opened with until it is edited, so that the program
// reads them as the console would; a file too large for the editor keeps
// only them.
class FileSet {
  constructor(view, {run, changed, edited}) {
    this.view = view;
    this.hooks = {run, changed, edited};
    this.reports = [];
    this.files = [];
    this.current = -1;
    this.main = -1;
  }

  stateFor(file, text) {
    return editorState(text, file.name, {run: this.hooks.run, changed: () => {
      file.bytes = null;
      this.hooks.edited();
    }});
  }

  // Adds a file, or replaces the one of that name; gives its index.
  put(name, {text, bytes}) {
    const file = {name, bytes: bytes || null, state: null};
    if (!bytes || bytes.length <= EDITOR_LARGEST) {
      file.state = this.stateFor(file, text !== undefined ? text : decoder.decode(bytes));
    }
    let at = this.files.findIndex((other) => other.name === name);
    if (at === -1) {
      at = this.files.push(file) - 1;
    } else {
      this.files[at] = file;
    }
    return at;
  }

  // All the files at once; a name that a rename would refuse fails it.
  replace(entries, main) {
    entries.forEach((entry, i) => {
      const why = nameRefused(entry.name, entries.slice(0, i).map((other) => other.name));
      if (why) {
        throw new Error(why);
      }
    });
    this.files = [];
    this.current = -1;
    this.reports = [];
    for (const entry of entries) {
      this.put(entry.name, entry);
    }
    this.main = Math.max(0, this.files.findIndex((file) => file.name === main));
    this.show(this.main);
  }

  get mainFile() {
    return this.files[this.main];
  }

  keepEdits() {
    const file = this.files[this.current];
    if (file && file.state) {
      file.state = this.view.state;
    }
  }

  show(index) {
    this.keepEdits();
    this.current = index;
    const file = this.files[index];
    if (file.state) {
      this.view.setState(file.state);
      showReports(this.view, this.reports, file.name);
    }
    $('editor').hidden = !file.state;
    $('large-script').hidden = !!file.state;
    if (!file.state) {
      const megabytes = (file.bytes.length / (1 << 20)).toFixed(1);
      $('large-script-text').textContent = `${file.name}, ${megabytes} MB, is too large to show here; Run runs it.`;
    }
    $('name').value = file.name;
    $('file-note').textContent = '';
    this.hooks.changed();
  }

  editLarge() {
    const file = this.files[this.current];
    file.state = this.stateFor(file, decoder.decode(file.bytes));
    this.current = -1;
    this.show(this.files.indexOf(file));
  }

  rename(index, name) {
    const file = this.files[index];
    const why = nameRefused(name, this.files.filter((other) => other !== file).map((other) => other.name));
    if (why) {
      return why;
    }
    this.keepEdits();
    file.name = name;
    if (file.state) {
      file.state = renamedState(file.state, name);
      if (index === this.current) {
        this.view.setState(file.state);
      }
    }
    this.hooks.changed();
    return null;
  }

  remove(index) {
    this.keepEdits();
    const mainFile = this.mainFile;
    this.files.splice(index, 1);
    if (this.files.length === 0) {
      this.put('prog.a', {text: ''});
    }
    this.main = Math.max(0, this.files.indexOf(mainFile));
    this.current = -1;
    this.show(Math.min(index, this.files.length - 1));
  }

  // Every file as the bytes the program reads.
  // The last check's reports, marked on the file shown.
  showReports(reports) {
    this.reports = reports;
    const file = this.files[this.current];
    if (file && file.state) {
      showReports(this.view, reports, file.name);
    }
  }

  contents() {
    this.keepEdits();
    return this.files.map((file) => ({name: file.name, bytes: file.bytes || encoder.encode(file.state.doc.toString())}));
  }
}

// The tabs of the files and the list of the one that runs.
function renderFiles(files) {
  const tabs = $('tabs');
  tabs.replaceChildren(...files.files.map((file, index) => {
    const tab = document.createElement('button');
    tab.type = 'button';
    tab.setAttribute('role', 'tab');
    tab.setAttribute('aria-selected', String(index === files.current));
    tab.classList.toggle('runs', index === files.main);
    tab.textContent = file.name;
    tab.addEventListener('click', () => files.show(index));
    return tab;
  }));
  $('main').replaceChildren(...files.files.map((file, index) => {
    const option = document.createElement('option');
    option.value = String(index);
    option.textContent = file.name;
    option.selected = index === files.main;
    return option;
  }));
}

const examples = {};

async function loadExamples() {
  const response = await fetch('examples/examples.json');
  const names = await response.json();
  await Promise.all(names.map(async (name) => {
    examples[name] = await (await fetch(`examples/${encodeURIComponent(name)}`)).text();
  }));
  for (const name of names) {
    const option = document.createElement('option');
    option.value = name;
    option.textContent = name;
    $('example').append(option);
  }
}

// An example with the examples it includes, and those they include.
function exampleFiles(name) {
  const names = [name];
  for (let i = 0; i < names.length; i++) {
    for (const [, included] of examples[names[i]].matchAll(/^\s*_include\((.*)\)\s*$/gm)) {
      if (included in examples && !names.includes(included)) {
        names.push(included);
      }
    }
  }
  return names.map((file) => ({name: file, text: examples[file]}));
}

// ---- Links to share: the files, the one that runs, the program and the
// input, as JSON compressed into the address's fragment. ----

const SHARED = '#share=';

function toBase64(bytes) {
  let text = '';
  for (let at = 0; at < bytes.length; at += 0x8000) {
    text += String.fromCharCode(...bytes.subarray(at, at + 0x8000));
  }
  return btoa(text);
}

const fromBase64 = (text) => Uint8Array.from(atob(text), (c) => c.charCodeAt(0));

async function transformed(bytes, stream) {
  return new Uint8Array(await new Response(new Blob([bytes]).stream().pipeThrough(stream)).arrayBuffer());
}

async function shareLink(setup) {
  const json = JSON.stringify({...setup, files: setup.files.map(({name, bytes}) => [name, toBase64(bytes)])});
  const packed = await transformed(encoder.encode(json), new CompressionStream('deflate-raw'));
  return SHARED + toBase64(packed).replace(/\+/g, '-').replace(/\//g, '_').replace(/=+$/, '');
}

async function sharedSetup(hash) {
  const packed = fromBase64(hash.slice(SHARED.length).replace(/-/g, '+').replace(/_/g, '/'));
  const setup = JSON.parse(decoder.decode(await transformed(packed, new DecompressionStream('deflate-raw'))));
  return {...setup, files: setup.files.map(([name, bytes]) => ({name, bytes: fromBase64(bytes)}))};
}

function download(blob, name) {
  const link = document.createElement('a');
  link.href = URL.createObjectURL(blob);
  link.download = name;
  document.body.append(link);
  link.click();
  link.remove();
  setTimeout(() => URL.revokeObjectURL(link.href), 1000);
}

function inputLines() {
  const text = $('input').value;
  if (text === '') {
    return '';
  }
  return text.endsWith('\n') ? text : text + '\n';
}

function setUp() {
  const output = new OutputPane($('output'), $('trimmed'));
  const runner = new Runner(output);
  const view = editorView($('editor'));
  const files = new FileSet(view, {run: () => run(), changed: () => {
    renderFiles(files);
    check();
  }, edited: () => check()});
  // Files too large for the editor are not checked either: their marks
  // would not show, and a check of many megabytes beside their run slows it.
  const checker = new Checker(`worker.js${window.location.search}`,
    () => (files.files.every((file) => file.state)
      ? {program: $('program').value, main: files.mainFile.name, files: files.contents()} : null),
    (reports) => files.showReports(reports));
  const check = () => checker.schedule();
  const chooseProgram = (program) => {
    $('program').value = program;
    runner.send({type: 'load', program});
    check();
  };
  // The files, the one that runs, the program and the input all at once:
  // from an example, a shared link or the page's tests.
  const load = ({program, main, files: entries, input}) => {
    files.replace(entries, main);
    $('input').value = input || '';
    chooseProgram(program || programFor(files.mainFile.name, decoder.decode(files.contents()[files.main].bytes)));
  };
  const run = () => {
    if (!$('run').disabled) {
      runner.start($('program').value, files.mainFile.name, files.contents(), inputLines());
    }
  };
  files.replace([{name: 'prog.a', text: ''}], 'prog.a');

  $('run').addEventListener('click', run);
  $('stop').addEventListener('click', () => runner.stop());
  // The editor runs on Ctrl+Enter itself, ahead of its own use of the key.
  document.addEventListener('keydown', (event) => {
    if (event.defaultPrevented) {
      return;
    }
    if (event.key === 'Enter' && (event.ctrlKey || event.metaKey)) {
      event.preventDefault();
      run();
    } else if (event.key === 'Escape' && runner.active) {
      event.preventDefault();
      runner.stop();
    }
  });
  $('program').addEventListener('change', () => {
    const program = $('program').value;
    const main = files.mainFile;
    if (files.files.length === 1 && Object.values(defaultNames).includes(main.name)) {
      files.rename(files.main, defaultNames[program]);
      $('name').value = main.name;
    }
    runner.send({type: 'load', program});
    check();
  });
  $('example').addEventListener('change', () => {
    const name = $('example').value;
    if (name) {
      load({main: name, files: exampleFiles(name)});
    }
  });
  $('main').addEventListener('change', () => {
    files.main = Number($('main').value);
    renderFiles(files);
    check();
  });
  $('name').addEventListener('change', () => {
    const why = files.rename(files.current, $('name').value);
    $('file-note').textContent = why || '';
    if (why) {
      $('name').value = files.files[files.current].name;
    }
  });
  $('new-file').addEventListener('click', () => {
    const taken = files.files.map((file) => file.name);
    let number = 1;
    while (taken.includes(`lib${number}.a`)) {
      number++;
    }
    files.show(files.put(`lib${number}.a`, {text: ''}));
    $('name').select();
  });
  $('delete-file').addEventListener('click', () => files.remove(files.current));
  $('edit-large').addEventListener('click', () => files.editLarge());
  // The file input itself is hidden, behind its label.
  $('open-files').addEventListener('keydown', (event) => {
    if (event.key === 'Enter' || event.key === ' ') {
      event.preventDefault();
      $('open-file').click();
    }
  });
  $('open-file').addEventListener('change', async () => {
    const opened = [...$('open-file').files];
    $('open-file').value = '';
    if (opened.length === 0) {
      return;
    }
    let first = -1;
    for (const file of opened) {
      const at = files.put(file.name, {bytes: new Uint8Array(await file.arrayBuffer())});
      first = first === -1 ? at : first;
    }
    files.main = first;
    files.current = -1;
    files.show(first);
    const bytes = files.files[first].bytes;
    chooseProgram(programFor(opened[0].name, decoder.decode(bytes.subarray(0, 200))));
  });
  $('waiting').addEventListener('submit', (event) => {
    event.preventDefault();
    const line = $('line').value;
    $('line').value = '';
    $('waiting').hidden = true;
    output.typed(line);
    runner.setState('running', 'running…');
    runner.send({type: 'input', line});
  });
  $('end-input').addEventListener('click', () => {
    $('waiting').hidden = true;
    runner.setState('running', 'running…');
    runner.send({type: 'end-of-input'});
  });
  $('canvas-close').addEventListener('click', () => {
    canvasWindow.hide();
    if ($('status').dataset.state === 'canvas') {
      runner.setState('running', 'running…');
      runner.send({type: 'canvas-closed'});
    }
  });
  $('canvas-png').addEventListener('click', () => canvasWindow.savePng());
  $('share').addEventListener('click', async () => {
    const hash = await shareLink({program: $('program').value, main: files.mainFile.name,
      input: $('input').value, files: files.contents()});
    history.replaceState(null, '', hash);
    navigator.clipboard?.writeText(window.location.href).catch(() => {});
  });
  $('download-stdout').addEventListener('click', () => download(output.blob('stdout'), 'stdout.txt'));
  $('download-stderr').addEventListener('click', () => download(output.blob('stderr'), 'stderr.txt'));
  const ready = loadExamples().catch((error) => {
    $('example').title = `The examples could not be loaded: ${error}`;
  });
  const restored = window.location.hash.startsWith(SHARED) ? sharedSetup(window.location.hash).then(load)
    .catch((error) => { $('file-note').textContent = `The shared link could not be read: ${error}`; })
    : Promise.resolve();
  window.toyPage = {output, runner, checker, files, load, ready: Promise.all([ready, restored])};
}

setUp();

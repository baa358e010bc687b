// The page around the interpreters: the script editor, the choice of
// program and example, Run and Stop, the input box, the output pane and the
// canvas. The programs run in a worker (worker.js), so that the page stays
// responsive; Stop ends a run by ending that worker and starting another.
'use strict';

const LINES_SHOWN = 10000;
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

  start(program, name, script, input, examples) {
    this.output.reset();
    canvasWindow.hide();
    this.setState('running', 'running…');
    this.worker.postMessage({type: 'run', program, name, script, input, examples});
  }

  stop() {
    this.worker.terminate();
    this.hidePrompts();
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
    const active = state === 'running' || state === 'waiting' || state === 'canvas';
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

const examples = {};

// A script opened from a file too large for the editor: it runs as it is.
let largeScript = null;

function setLargeScript(script) {
  largeScript = script;
  $('large-script').hidden = script === null;
  $('script').hidden = script !== null;
  if (script !== null) {
    const megabytes = (script.length / (1 << 20)).toFixed(1);
    $('large-script-text').textContent = `The opened file, ${megabytes} MB, is too large to show here; Run runs it.`;
  }
}

function scriptText() {
  return largeScript !== null ? largeScript : $('script').value;
}

async function openFile(file) {
  const text = await file.text();
  $('name').value = file.name;
  $('program').value = programFor(file.name, text);
  if (text.length > EDITOR_LARGEST) {
    $('script').value = '';
    setLargeScript(text);
  } else {
    setLargeScript(null);
    $('script').value = text;
  }
}

async function loadExamples() {
  const response = await fetch('examples/examples.json');
  const names = await response.json();
  const select = $('example');
  await Promise.all(names.map(async (name) => {
    examples[name] = await (await fetch(`examples/${encodeURIComponent(name)}`)).text();
  }));
  for (const name of names) {
    const option = document.createElement('option');
    option.value = name;
    option.textContent = name;
    select.append(option);
  }
}

// Line-dialect scripts end in .a; a semicolon script that names the core
// program in its first line is for that one.
function programFor(name, text) {
  if (name.endsWith('.a')) {
    return 'line-interpreter';
  }
  return /semicolon-interpreter-core/.test(text.split('\n', 1)[0]) ? 'semicolon-interpreter-core'
    : 'semicolon-interpreter';
}

function inputLines() {
  const text = $('input').value;
  if (text === '') {
    return '';
  }
  return text.endsWith('\n') ? text : text + '\n';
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

function setUp() {
  const output = new OutputPane($('output'), $('trimmed'));
  const runner = new Runner(output);
  const run = () => {
    if (!$('run').disabled) {
      runner.start($('program').value, $('name').value || defaultNames[$('program').value], scriptText(),
        inputLines(), examples);
    }
  };
  $('run').addEventListener('click', run);
  $('stop').addEventListener('click', () => runner.stop());
  $('script').addEventListener('keydown', (event) => {
    if (event.key === 'Enter' && (event.ctrlKey || event.metaKey)) {
      event.preventDefault();
      run();
    }
  });
  $('program').addEventListener('change', () => {
    const program = $('program').value;
    if (Object.values(defaultNames).includes($('name').value)) {
      $('name').value = defaultNames[program];
    }
    runner.send({type: 'load', program});
  });
  $('example').addEventListener('change', () => {
    const name = $('example').value;
    if (name) {
      setLargeScript(null);
      $('script').value = examples[name];
      $('name').value = name;
      $('program').value = programFor(name, examples[name]);
      runner.send({type: 'load', program: $('program').value});
    }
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
    runner.setState('running', 'running…');
    runner.send({type: 'canvas-closed'});
  });
  $('open-file').addEventListener('change', () => {
    const file = $('open-file').files[0];
    if (file) {
      openFile(file).then(() => runner.send({type: 'load', program: $('program').value}));
      $('open-file').value = '';
    }
  });
  $('edit-large').addEventListener('click', () => {
    $('script').value = largeScript;
    setLargeScript(null);
  });
  $('discard-large').addEventListener('click', () => setLargeScript(null));
  $('download-stdout').addEventListener('click', () => download(output.blob('stdout'), 'stdout.txt'));
  $('download-stderr').addEventListener('click', () => download(output.blob('stderr'), 'stderr.txt'));
  window.toyPage = {output, runner};
  loadExamples().catch((error) => {
    $('example').title = `The examples could not be loaded: ${error}`;
  });
}

setUp();

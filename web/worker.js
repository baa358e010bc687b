// Runs one program at a time for the page (page.js), each run in a fresh
// instance of the program's WebAssembly module, so that nothing of one run
// is left for the next. The page stops a run by ending this worker.
//
// From the page:  {type: 'load', program}  compile it ahead of its first run
//                 {type: 'run', program, main, files: [{name, bytes}], input,
//                  options, endOfInput}  options go before main; endOfInput
//                                        fails every read past input
//                 {type: 'input', line}   a line typed while the run waits
//                 {type: 'end-of-input'}  reads fail from now on
//                 {type: 'canvas-closed'} the user closed the canvas
// To the page:    {type: 'stdout', bytes} and {type: 'stderr', bytes}
//                 {type: 'waiting'}       the run waits for a line of input
//                 {type: 'canvas', width, height, title, lines}
//                 {type: 'exit', status} or {type: 'crash', message}
'use strict';

const factories = {
  'line-interpreter': 'createLineInterpreter',
  'semicolon-interpreter': 'createSemicolonInterpreter',
  'semicolon-interpreter-core': 'createSemicolonInterpreterCore',
};

// Where the browser has JSPI, a program waits for the user by suspending
// its WebAssembly; elsewhere, or when the page asks for it, the programs
// built with Asyncify run (their names end in -asyncify).
const jspi = typeof WebAssembly.Suspending === 'function' &&
  new URLSearchParams(self.location.search).get('wait') !== 'asyncify';
const suffix = jspi ? '' : '-asyncify';
const waiting = ['page_wait_for_input', 'page_show_canvas'];

const compiled = new Map();  // program -> Promise of its WebAssembly.Module

function load(program) {
  if (!compiled.has(program)) {
    importScripts(`${program}${suffix}.js`);
    compiled.set(program, fetch(`${program}${suffix}.wasm`)
      .then((response) => {
        if (!response.ok) {
          throw new Error(`cannot load ${program}${suffix}.wasm: ${response.status} ${response.statusText}`);
        }
        return response.arrayBuffer();
      })
      .then((bytes) => WebAssembly.compile(bytes)));
  }
  return compiled.get(program);
}

// Standard input: the bytes of the lines not yet read, and what the run
// waits for when there are none.
const input = {
  chunks: [],
  ended: false,
  wake: null,

  add(bytes) {
    if (bytes.length > 0) {
      this.chunks.push(bytes);
    }
    this.wakeUp();
  },
  end() {
    this.ended = true;
    this.wakeUp();
  },
  wakeUp() {
    if (this.wake) {
      const wake = this.wake;
      this.wake = null;
      wake();
    }
  },
  // Up to `size` bytes; empty at the end of input; null while there are none yet.
  take(size) {
    if (this.chunks.length === 0) {
      return this.ended ? new Uint8Array(0) : null;
    }
    const first = this.chunks[0];
    if (first.length <= size) {
      this.chunks.shift();
      return first;
    }
    this.chunks[0] = first.subarray(size);
    return first.subarray(0, size);
  },
};

let canvasClosed = null;

// Standard error arrives a byte at a time; it goes out before anything that
// follows it, so that the page sees both streams in the order written.
let errorBytes = [];
function flushErrors() {
  if (errorBytes.length > 0) {
    const bytes = Uint8Array.from(errorBytes);
    errorBytes = [];
    postMessage({type: 'stderr', bytes}, [bytes.buffer]);
  }
}

const encoder = new TextEncoder();

function moduleArguments(module) {
  return {
    noInitialRun: true,
    instantiateWasm(imports, receive) {
      if (jspi) {
        for (const name of waiting.filter((name) => name in imports.env)) {
          imports.env[name] = new WebAssembly.Suspending(imports.env[name]);
        }
      }
      WebAssembly.instantiate(module, imports).then((instance) => receive(instance));
      return {};
    },
    stderr(byte) {
      if (byte !== null) {
        errorBytes.push(byte);
      }
    },
    print() {},
    printErr() {},
    webConsole: {
      write(bytes) {
        flushErrors();
        postMessage({type: 'stdout', bytes}, [bytes.buffer]);
      },
      take(size) {
        return input.take(size);
      },
      wait() {
        flushErrors();
        postMessage({type: 'waiting'});
        return new Promise((resolve) => { input.wake = resolve; });
      },
    },
    webCanvas: {
      show(width, height, title, lines) {
        flushErrors();
        postMessage({type: 'canvas', width, height, title, lines}, [lines.buffer]);
        return new Promise((resolve) => { canvasClosed = resolve; });
      },
    },
  };
}

// Every file of the page goes into the working folder as its bytes, under
// its name, folders and all, as the console runs a script among its files.
function writeFiles(FS, files) {
  FS.mkdir('/work');
  FS.chdir('/work');
  for (const {name, bytes} of files) {
    const folders = name.split('/').slice(0, -1);
    for (let i = 1; i <= folders.length; i++) {
      const folder = folders.slice(0, i).join('/');
      if (!FS.analyzePath(folder).exists) {
        FS.mkdir(folder);
      }
    }
    FS.writeFile(name, bytes);
  }
}

// A run that crashed still shows what it printed: the output the program
// holds back is written out, from the bottom of its stack, which the crash
// may have left anywhere.
function flushAfterCrash(instance) {
  try {
    instance.stackRestore(instance._emscripten_stack_get_base());
    instance._page_flush_output();
  } catch (error) {
    // the output the program held is lost with it
  }
  flushErrors();
}

function argumentVector(instance, args) {
  const pointers = args.map((arg) => {
    const size = instance.lengthBytesUTF8(arg) + 1;
    const at = instance._malloc(size);
    instance.stringToUTF8(arg, at, size);
    return at;
  });
  const argv = instance._malloc(4 * (pointers.length + 1));
  pointers.forEach((at, i) => { instance.HEAP32[(argv >> 2) + i] = at; });
  instance.HEAP32[(argv >> 2) + pointers.length] = 0;
  return argv;
}

async function run(message) {
  input.chunks = [];
  input.ended = !!message.endOfInput;
  input.add(encoder.encode(message.input));
  const module = await load(message.program);
  const instance = await self[factories[message.program]](moduleArguments(module));
  writeFiles(instance.FS, message.files);
  const args = [message.program, ...(message.options || []), message.main];
  let status;
  try {
    const argv = argumentVector(instance, args);
    status = jspi ? await WebAssembly.promising(instance.asm.main)(args.length, argv)
      : await instance.ccall('main', 'number', ['number', 'number'], [args.length, argv], {async: true});
  } catch (error) {
    if (error && error.name === 'ExitStatus') {  // exit() ends a run this way
      flushErrors();
      postMessage({type: 'exit', status: error.status});
    } else {
      flushAfterCrash(instance);
      postMessage({type: 'crash', message: String(error && error.message || error)});
    }
    return;
  }
  flushErrors();
  postMessage({type: 'exit', status});
}

onmessage = (event) => {
  const message = event.data;
  switch (message.type) {
    case 'run':
      run(message).catch((error) => {
        postMessage({type: 'crash', message: String(error && error.message || error)});
      });
      break;
    case 'load':  // ahead of the first run
      try {
        load(message.program).catch(() => {});
      } catch (error) {
        // the run reports it
      }
      break;
    case 'input':
      input.add(encoder.encode(message.line + '\n'));
      break;
    case 'end-of-input':
      input.end();
      break;
    case 'canvas-closed':
      if (canvasClosed) {
        const resolve = canvasClosed;
        canvasClosed = null;
        resolve();
      }
      break;
  }
};

// Highlighting of the two dialects for the editor, as CodeMirror stream
// parsers: the same rules as the editor grammars of editors/, token by
// token, and checked against the same samples (tests/editors).

const WORD = /[\p{L}\p{N}_]/u;
const wordBefore = (stream) => stream.pos > 0 && /[\p{L}\p{N}_.]/u.test(stream.string[stream.pos - 1]);

// A number stands alone: no letter, digit, underscore or point touches it.
function number(stream, pattern) {
  return !wordBefore(stream) && stream.match(pattern) ? 'number' : null;
}

// A declaration word, then the declared name and `equ`, each after spaces;
// undefined when the text goes on otherwise.
function declared(stream, state, nameEnd) {
  if (stream.eatWhile(' ')) {
    return null;
  }
  const step = state.declaration;
  state.declaration = 0;
  if (step === 1 && stream.match(nameEnd)) {
    state.declaration = 2;
    return 'variableName';
  }
  if (step === 2 && stream.match(/^equ\b/)) {
    return 'definitionOperator';
  }
  return undefined;
}

const LINE_NUMBER = /^(?:\d(?:_?\d)*(?:\.(?:\d(?:_?\d)*)?)?|\.\d(?:_?\d)*)(?:[eE][-+]?\d(?:_?\d)*)?(?![\p{L}\p{N}_.])/u;

// What a line dialect line starts with: {pattern, token, then}.
const LINE_STARTS = [
  {pattern: /^(?:_str|_int|_float)\b/, token: 'typeName', then: (state) => { state.declaration = 1; }},
  {pattern: /^func\b/, token: 'definitionKeyword', then: (state) => { state.functionName = true; }},
  {pattern: /^\}/, token: 'brace'},
  {pattern: /^(?:log|input|delete)\b/, token: 'keyword'},
  {pattern: /^end\b/, token: 'controlKeyword'},
  {pattern: /^(?:_include|use)\b/, token: 'moduleKeyword'},
  {pattern: /^canvas\.(?:init-canvas|create-line|loop-window)\b/, token: 'macroName'},
  {pattern: /^[^ \t()#]+(?=\s*\()/, token: 'function(variableName)'},
];

function lineValue(stream) {
  if (stream.eat('"')) {
    stream.skipTo('"') ? stream.next() : stream.skipToEnd();
    return 'string';
  }
  if (number(stream, LINE_NUMBER)) {
    return 'number';
  }
  if (stream.match(/^(?:\*\*|\/\/|[-+*/%])/)) {
    return 'arithmeticOperator';
  }
  if (stream.eat(/[()]/)) {
    return 'paren';
  }
  if (stream.eat(',')) {
    return 'separator';
  }
  if (!stream.eatWhile(WORD)) {
    stream.next();
  }
  return null;
}

export const lineDialect = {
  name: 'line-dialect',
  startState: () => ({lineStart: true, declaration: 0, functionName: false}),
  token(stream, state) {
    if (stream.sol()) {
      Object.assign(state, lineDialect.startState());
      // Only a line whose very first character is # is a comment.
      if (stream.peek() === '#') {
        stream.skipToEnd();
        return 'comment';
      }
    }
    if (state.lineStart) {
      if (stream.eatSpace()) {
        return null;
      }
      state.lineStart = false;
      for (const {pattern, token, then} of LINE_STARTS) {
        if (stream.match(pattern)) {
          then?.(state);
          return token;
        }
      }
    }
    if (state.declaration) {
      const token = declared(stream, state, /^[^ ]+/);
      if (token !== undefined) {
        return token;
      }
    }
    if (state.functionName) {
      if (stream.eatWhile(' ')) {
        return null;
      }
      state.functionName = false;
      if (stream.match(/^[^ (]+/)) {
        return 'definition(variableName)';
      }
    }
    return lineValue(stream);
  },
};

// Semicolon dialect: a statement that begins with # or / is a comment up to
// the next ;, which also ends a string. Both keyword sets are highlighted.
const SEMICOLON_WORDS = [
  {pattern: /^(?:_str|_int|_float|_num)\b/, token: 'typeName'},
  {pattern: /^(?:LOG|INPUT|DELETE)\b/, token: 'keyword'},
  {pattern: /^(?:END|CLOSE)\b/, token: 'controlKeyword'},
  {pattern: /^FUNC\b/, token: 'definitionKeyword'},
];

function semicolonValue(stream, state) {
  if (stream.eat(';')) {
    state.statementStart = true;
    return 'punctuation';
  }
  if (stream.eat('"')) {
    state.inString = true;
    return semicolonString(stream, state);
  }
  if (number(stream, /^[-+]?\d(?:_?\d)*(?![\p{L}\p{N}_.])/u)) {
    return 'number';
  }
  if (!wordBefore(stream)) {
    for (const {pattern, token} of SEMICOLON_WORDS) {
      if (stream.match(pattern)) {
        state.declaration = token === 'typeName' ? 1 : 0;
        return token;
      }
    }
  }
  if (!stream.eatWhile(WORD)) {
    stream.next();
  }
  return null;
}

function semicolonString(stream, state) {
  while (!stream.eol()) {
    const next = stream.peek();
    if (next === ';') {
      state.inString = false;
      return 'string';
    }
    stream.next();
    if (next === '"') {
      state.inString = false;
      return 'string';
    }
  }
  return 'string';
}

export const semicolonDialect = {
  name: 'semicolon-dialect',
  startState: () => ({statementStart: true, inComment: false, inString: false, declaration: 0}),
  token(stream, state) {
    if (stream.sol()) {
      state.statementStart = true;
    }
    if (state.inComment) {
      if (stream.skipTo(';')) {
        state.inComment = false;
      } else {
        stream.skipToEnd();
      }
      return 'comment';
    }
    if (state.inString) {
      return semicolonString(stream, state);
    }
    if (state.statementStart) {
      if (stream.eatSpace()) {
        return null;
      }
      state.statementStart = false;
      if (stream.peek() === '#' || stream.peek() === '/') {
        state.inComment = true;
        return semicolonDialect.token(stream, state);
      }
    }
    if (state.declaration) {
      const token = declared(stream, state, /^[^ ;]+/);
      if (token !== undefined) {
        return token;
      }
    }
    return semicolonValue(stream, state);
  },
};

// The dialect of a file: line-dialect scripts end in .a.
export const dialectFor = (name) => (name.endsWith('.a') ? lineDialect : semicolonDialect);

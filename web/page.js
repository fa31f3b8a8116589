/* The page's script: the console and its line, the keys and the buttons, the values and the
   regime in words, the layout, the end and the restart, around the one instance of the
   program (createQuelvanta, the script before this one). */
var app = document.getElementById('app');
var stage = document.getElementById('stage');
var panels = document.getElementById('panels');
var side = document.getElementById('side');
var consolePanel = document.getElementById('console');
var output = document.getElementById('output');
var line = document.getElementById('line');
var pictureColumn = document.getElementById('picture-column');
var pictureArea = document.getElementById('picture-area');
var windowBox = document.getElementById('window');
var pictureText = document.getElementById('picture-text');
var painterNote = document.getElementById('painter-note');
var controls = document.getElementById('controls');
var regimeLine = document.getElementById('regime');
var whyLine = document.getElementById('why');
var statusLine = document.getElementById('status');
var endMessageLine = document.getElementById('end-message');
var log = document.getElementById('log');
function actionButton(name) { return document.querySelector('[data-action="' + name + '"]'); }
// The picture's canvas: the module puts a fresh one in its place where it cannot use the first.
function pictureCanvas() { return document.getElementById('canvas'); }

// The running instance and where it is: 'loading', 'waiting' (the introduction's read),
// 'running' or 'ended'.
var program = null;
var phase = 'loading';

// Standard output arrives one byte at a time, in UTF-8; a burst of bytes is shown at once.
// Once the program runs, every line it writes (its echoes) also goes to the log.
var decoder = null;
var pendingText = '';
var logLine = '';
function showPending() {
  if (pendingText === '') return;
  output.appendChild(document.createTextNode(pendingText));
  if (phase === 'running') {
    var lines = (logLine + pendingText).split('\n');
    logLine = lines.pop();
    lines.forEach(function(text) { if (text !== '') announce(text); });
  }
  pendingText = '';
  consolePanel.scrollTop = consolePanel.scrollHeight;
}
function writeByte(byte) {
  if (pendingText === '') Promise.resolve().then(showPending);
  pendingText += decoder.decode(new Uint8Array([byte]), {stream: true});
}
function announce(text) {
  var entry = document.createElement('p');
  entry.textContent = text;
  log.appendChild(entry);
}

// The program's keys as buttons, from its own list: a row for each value it changes, the value
// between its name and its buttons; Esc's button apart, among the page's own.
var valueButtons = [];
function makeKeyButtons(keys) {
  var holder = document.getElementById('values');
  holder.textContent = '';
  whyLine.textContent = '';
  valueButtons = [];
  var groups = {};
  keys.forEach(function(key) {
    var button = document.createElement('button');
    button.dataset.key = key.key;
    var name = document.createElement('kbd');
    name.textContent = key.end ? 'Esc' : key.key;
    button.append(name, ' ' + key.label);
    if (key.end) {
      button.addEventListener('click', askEnd);
      document.getElementById('end-key').replaceWith(button);
      return;
    }
    button.dataset.value = key.value;
    button.addEventListener('click', function() { sendKey(key.code); });
    valueButtons.push(button);
    var group = groups[key.value];
    if (!group) {
      group = groups[key.value] = document.createElement('div');
      group.className = 'pair';
      group.setAttribute('role', 'group');
      group.setAttribute('aria-labelledby', 'name-' + key.value);
      var label = document.createElement('span');
      label.className = 'name';
      label.id = 'name-' + key.value;
      label.textContent = key.name;
      // The log says each change once: the values themselves are no live region.
      var shown = document.createElement('output');
      shown.id = 'value-' + key.value;
      shown.dataset.value = key.value;
      shown.setAttribute('aria-live', 'off');
      group.append(label, shown);
      holder.appendChild(group);
      var why = document.createElement('span');
      why.id = 'why-' + key.value;
      whyLine.append(why, ' ');
    }
    button.setAttribute('aria-describedby', 'why-' + key.value);
    group.appendChild(button);
  });
}

// Why a button is disabled: its press would take its value below what the lesson can come
// back from. The keys themselves still do it, as the program does.
var whyWords = {
  noiseLevel: 'El ruido no baja de 0.',
  wellDepth: 'La profundidad no baja de 0.',
  particleCount: 'No quedan partículas que quitar.',
  wellCount: 'Queda 1 pozo: sin ninguno, M no podría volver a doblarlos.',
};

// The regime in words, from the program's own threshold: the ratio's colour.
var regimeWords = {stay: 'Las partículas se quedan en sus pozos.', hop: 'Las partículas saltan de un pozo a otro.'};
var regimeOfColour = {green: 'stay', red: 'hop'};

// The values beside the buttons, the regime and the picture's words, from the program's own
// summary of its state (name=value lines), sent whenever it changes.
var colourNames = {red: 'en rojo', green: 'en verde'};
function ratioWords(ratio) {
  var shown = ratio.trim();
  if (/nan/.test(shown)) return 'Ruido/barrera no es un número (no hay ni ruido ni profundidad),';
  if (shown === 'inf') return 'Ruido/barrera es infinito (no hay profundidad),';
  if (shown === '-inf') return 'Ruido/barrera es menos infinito (no hay profundidad),';
  return 'Ruido/barrera=' + shown;
}
function showSummary(text) {
  var values = {};
  text.split('\n').forEach(function(entry) {
    var at = entry.indexOf('=');
    if (at > 0) values[entry.slice(0, at)] = entry.slice(at + 1);
  });
  document.querySelectorAll('#values output[data-value]').forEach(function(shown) {
    shown.textContent = values[shown.dataset.value];
  });
  var refused = {};
  valueButtons.forEach(function(button) {
    var off = values.refused.indexOf(button.dataset.key) >= 0;
    if (off) refused[button.dataset.value] = true;
    if (off && document.activeElement === button) {
      // The focus stays in the row, on the button that still works.
      var other = valueButtons.filter(function(b) { return b !== button && b.dataset.value === button.dataset.value; })[0];
      if (other) other.focus();
    }
    button.disabled = off || phase !== 'running';
  });
  var whyBefore = whyLine.textContent;
  Object.keys(whyWords).forEach(function(value) {
    var why = document.getElementById('why-' + value);
    if (why) why.textContent = refused[value] ? whyWords[value] : '';
  });
  var regime = regimeOfColour[values.colour];
  var regimeChanged = regime && regime !== regimeLine.dataset.regime;
  if (regimeChanged) {
    var first = !regimeLine.dataset.regime;
    regimeLine.dataset.regime = regime;
    regimeLine.textContent = regimeWords[regime];
    if (!first) announce(regimeWords[regime]);
  }
  // Words of another length may need another layout.
  if (regimeChanged || whyLine.textContent !== whyBefore) layout();
  var words = values.particleCount + ' partículas, ' + values.wellCount + ' pozos, ruido ' + values.noiseLevel +
              ', profundidad ' + values.wellDepth + ', irregularidad ' + values.irregularity;
  if (values.ratio) words += '. ' + ratioWords(values.ratio) + ' ' + (colourNames[values.colour] || '');
  pictureText.textContent = words.trim() + '.';
}

// The end's button asks once, in its own place; the Esc key ends at once, as in the program.
var endQuestion = document.getElementById('end-question');
var pageButtons = document.getElementById('page-buttons');
function showQuestion(asking) {
  endQuestion.classList.toggle('invisible', !asking);
  pageButtons.classList.toggle('invisible', asking);
  endQuestion.querySelectorAll('button').forEach(function(b) { b.disabled = !asking; });
}
function askEnd() {
  if (phase !== 'running') return;
  showQuestion(true);
  actionButton('end-cancel').focus();
}
actionButton('end-confirm').addEventListener('click', function() { sendKey(27); });
actionButton('end-cancel').addEventListener('click', function() {
  showQuestion(false);
  document.querySelector('button[data-key="Escape"]').focus();
});

// The program's end (Esc): the loop has stopped and the simulation's state is released. The
// last frame stays on the canvas; every control of the simulation is disabled, and the restart
// takes the end's button's place, the end's message the regime's.
var endMessage = 'La simulación ha terminado. Para empezar otra vez, pulse «Empezar de nuevo».';
function showEnded(ended) {
  var endButton = document.querySelector('button[data-key="Escape"]');
  var restart = actionButton('restart');
  endButton.disabled = ended;
  endButton.classList.toggle('invisible', ended);
  restart.disabled = !ended;
  restart.classList.toggle('invisible', !ended);
  regimeLine.classList.toggle('invisible', ended);
  endMessageLine.classList.toggle('invisible', !ended);
  endMessageLine.textContent = ended ? endMessage : '';
}
function programEnded() {
  phase = 'ended';
  showPending();
  showQuestion(false);
  valueButtons.forEach(function(b) { b.disabled = true; });
  showEnded(true);
  labPhaseChanged();
  announce(endMessage);
  layout();
  actionButton('restart').focus();
}

// What the program writes on standard error (the painter's shader errors among it) goes to
// the status line and the browser's console, a line at a time.
var errorLine = '';
var errorDecoder = new TextDecoder('utf-8');
var programErrors = [];
function writeErrorByte(byte) {
  errorLine += errorDecoder.decode(new Uint8Array([byte]), {stream: true});
  if (!errorLine.endsWith('\n')) return;
  var text = errorLine.slice(0, -1);
  errorLine = '';
  console.error(text);
  programErrors.push(text);
  statusLine.textContent = text;
  layout();
}

// The console read of the native start-up: blanks and line ends are skipped, so a line
// with no other character keeps it waiting.
function start(typed) {
  if (phase !== 'waiting' || !/[^ \t\n\r\v\f]/.test(typed)) return;
  phase = 'running';
  app.classList.remove('waiting');
  document.getElementById('prompt').hidden = true;
  stage.hidden = false;
  layout();
  program._quelvantaStart();
  labPhaseChanged();
  pictureCanvas().focus();
}
line.addEventListener('keydown', function(event) {
  if (event.key !== 'Enter') return;
  event.preventDefault();
  var typed = line.value;
  line.value = '';
  start(typed);
});
// The start button is a typed character and Enter.
actionButton('start').addEventListener('click', function() {
  start('x');
});
// A click on the console's panel leaves the line its focus while it waits.
side.addEventListener('mousedown', function(event) {
  if (phase === 'waiting' && event.target.closest('input, button, details') === null) event.preventDefault();
});

// The character a key gives, as the native toolkit passes it to the keyboard callback: the
// character itself, with its case as typed (Caps Lock included). Keys without a character
// give nothing; Ctrl, Alt and Meta combinations are the browser's (zoom, reload).
var namedKeys = {Escape: 27, Enter: 13, Backspace: 8, Delete: 127};
function characterOf(event) {
  var altGraph = event.getModifierState && event.getModifierState('AltGraph');
  if ((event.ctrlKey || event.altKey || event.metaKey) && !altGraph) return null;
  if (namedKeys.hasOwnProperty(event.key)) return namedKeys[event.key];
  if (event.key.length !== 1) return null;
  var code = event.key.charCodeAt(0);
  return code < 256 ? code : null;
}
function sendKey(code) {
  if (phase !== 'running') return;
  program._quelvantaKey(code);
}
// Keys from anywhere on the page. Tab moves the focus, and Enter and Space on a focused button,
// link or summary press it, as everywhere else.
document.addEventListener('keydown', function(event) {
  if (phase !== 'running' || event.defaultPrevented) return;
  if (event.key === 'Tab') return;
  if ((event.key === 'Enter' || event.key === ' ') && event.target.closest &&
      event.target.closest('button, a[href], summary'))
    return;
  var code = characterOf(event);
  if (code === null) return;
  event.preventDefault();
  sendKey(code);
});

// The layout: each way of placing the controls and the side panels is tried, and the one
// with the largest picture whose controls all lie inside the viewport is kept (of those, one
// where the lab has its room, when it shows). The picture is the largest square its area has
// room for, its backing store the displayed size times the pixel ratio, so that the painter
// draws every device pixel. Once the program has ended the backing store keeps the last frame,
// only shown larger or smaller.
var controlPlaces = [['controls-beside'], ['controls-beside', 'controls-two-columns'], ['controls-beside', 'pairs-compact'],
                     ['controls-below'], ['controls-below', 'pairs-compact']];
var panelPlaces = [['panels-right'], ['panels-below']];
var layoutClasses = ['controls-beside', 'controls-two-columns', 'controls-below', 'pairs-compact', 'panels-right',
                     'panels-below', 'placed'];
function placeAs(classes) {
  layoutClasses.forEach(function(c) { app.classList.toggle(c, classes.indexOf(c) >= 0); });
}
function isShown(element) {
  if (element.getClientRects().length === 0) return false;
  return getComputedStyle(element).visibility === 'visible';
}
// Every control inside the viewport (the screen, in full screen) and none cut off; a side
// panel shown keeps room to be read.
function controlsFit() {
  if (controls.scrollHeight > controls.clientHeight + 1 || controls.scrollWidth > controls.clientWidth + 1) return false;
  var width = document.documentElement.clientWidth;
  var height = document.documentElement.clientHeight;
  var inside = Array.from(stage.querySelectorAll('button, output, #lesson, #why')).every(function(element) {
    if (!isShown(element)) return true;
    var box = element.getBoundingClientRect();
    return box.left >= -0.5 && box.top >= -0.5 && box.right <= width + 0.5 && box.bottom <= height + 0.5;
  });
  if (!inside) return false;
  if (panels.hidden || document.fullscreenElement) return true;
  var room = panels.getBoundingClientRect();
  return room.width >= 200 && room.height >= 100;
}
// The lab, where it shows, has room for its buttons and its plot without scrolling: where no
// placement gives it that, the one with the largest picture whose controls fit is kept.
function labHasRoom() {
  if (labPanel.hidden) return true;
  var em = parseFloat(getComputedStyle(document.body).fontSize);
  var room = labPanel.getBoundingClientRect();
  return room.width >= 16 * em && room.height >= 18 * em;
}
// The picture and its controls in the middle of the stage, the picture on whole pixels (device
// pixels too, at a whole pixel ratio), so that the browser shows the canvas's pixels as they
// are instead of resampling them a fraction of a pixel over.
function centrePicture() {
  pictureColumn.style.marginLeft = pictureColumn.style.marginTop = '';
  var style = getComputedStyle(stage);
  var width = stage.clientWidth - parseFloat(style.paddingLeft) - parseFloat(style.paddingRight);
  var height = stage.clientHeight - parseFloat(style.paddingTop) - parseFloat(style.paddingBottom);
  var column = pictureColumn.getBoundingClientRect();
  var beside = controls.getBoundingClientRect();
  var row = app.classList.contains('controls-beside');
  var groupWidth = row ? column.width + parseFloat(style.columnGap) + beside.width : column.width;
  var groupHeight = row ? column.height : column.height + parseFloat(style.rowGap) + beside.height;
  pictureColumn.style.marginLeft = Math.max(0, Math.floor((width - groupWidth) / 2)) + 'px';
  pictureColumn.style.marginTop = Math.max(0, Math.floor((height - groupHeight) / 2)) + 'px';
}
function layout() {
  showPanels();
  if (stage.hidden) return;
  pictureColumn.style.marginLeft = pictureColumn.style.marginTop = '';
  var best = null;
  controlPlaces.forEach(function(controlPlace) {
    panelPlaces.forEach(function(panelPlace) {
      var classes = controlPlace.concat(panelPlace);
      placeAs(classes);
      var room = Math.floor(Math.min(pictureArea.clientWidth, pictureArea.clientHeight));
      var fits = controlsFit();
      var roomy = labHasRoom();
      var better = best === null || (fits && !best.fits) ||
                   (fits === best.fits && ((roomy && !best.roomy) || (roomy === best.roomy && room > best.room)));
      if (better) best = {classes: classes, room: room, fits: fits, roomy: roomy};
    });
  });
  placeAs(best.classes.concat(['placed']));
  consolePanel.scrollTop = consolePanel.scrollHeight;
  var size = Math.max(50, best.room);
  var ratio = window.devicePixelRatio || 1;
  windowBox.style.width = windowBox.style.height = size + 'px';
  // Placed, the picture's column may have a fraction of a pixel less than it was measured with.
  var room = Math.floor(Math.min(pictureArea.getBoundingClientRect().width, pictureArea.getBoundingClientRect().height));
  if (room < size && room >= 50) {
    size = room;
    windowBox.style.width = windowBox.style.height = size + 'px';
  }
  centrePicture();
  if (labOpen) sizePlot();
  if (phase === 'ended') return;
  var pixels = Math.round(size * ratio);
  var canvas = pictureCanvas();
  if (canvas.width === pixels && canvas.height === pixels) return;
  canvas.width = canvas.height = pixels;
  program._quelvantaRepaint();
}
window.addEventListener('resize', layout);
// A new pixel ratio (another screen, the browser's zoom) with no new size in CSS pixels.
function watchPixelRatio() {
  var query = window.matchMedia('(resolution: ' + (window.devicePixelRatio || 1) + 'dppx)');
  query.addEventListener('change', function() { layout(); watchPixelRatio(); }, {once: true});
}
watchPixelRatio();

// Full screen: the picture and its controls alone; where the browser refuses it, the page
// says so.
var fullscreenButton = actionButton('fullscreen');
fullscreenButton.hidden = !(stage.requestFullscreen && document.fullscreenEnabled);
var fullscreenRefused = 'El navegador no ha permitido la pantalla completa.';
fullscreenButton.addEventListener('click', function() {
  if (document.fullscreenElement) {
    document.exitFullscreen();
    return;
  }
  stage.requestFullscreen().catch(function() {
    statusLine.textContent = fullscreenRefused;
    announce(fullscreenRefused);
    layout();
  });
});
document.addEventListener('fullscreenchange', function() {
  fullscreenButton.textContent = document.fullscreenElement ? 'Salir de pantalla completa' : 'Pantalla completa';
  if (statusLine.textContent === fullscreenRefused) statusLine.textContent = '';
  layout();
});

// The side panels: the console, folded away for a larger picture and back, and the lab
// (lab.js), beside it on a landscape screen 1280 wide or more, in its place on a smaller one.
var consoleButton = actionButton('console');
var consoleWanted = true;
var labPanel = document.getElementById('lab');
var labOpen = false;
function labIsOpen() { return labOpen; }
function labTakesConsolesPlace() {
  var width = document.documentElement.clientWidth;
  return !(width >= 1280 && width > document.documentElement.clientHeight);
}
function showPanels() {
  var lab = labIsOpen();
  var consoleShown = consoleWanted && !(lab && labTakesConsolesPlace());
  side.hidden = !consoleShown;
  labPanel.hidden = !lab;
  panels.hidden = !consoleShown && !lab;
  app.classList.toggle('lab-and-console', lab && consoleShown);
  consoleButton.setAttribute('aria-expanded', consoleShown ? 'true' : 'false');
  consoleButton.textContent = consoleShown ? 'Ocultar consola' : 'Mostrar consola';
}
function showConsole(shown) {
  consoleWanted = shown;
  showPanels();
  layout();
}
consoleButton.addEventListener('click', function() {
  // Where the lab has taken the console's place, the console comes back in its place.
  if (side.hidden && labIsOpen() && labTakesConsolesPlace()) {
    consoleWanted = true;
    openLab(false);
    return;
  }
  showConsole(side.hidden);
});

// Which painter the module chose at start, said under the picture where it is not WebGL.
var painterNotes = {
  0: 'Este navegador no puede dibujar la simulación: no funcionan ni WebGL ni el lienzo 2D. ' +
     'Las teclas, la consola y los valores funcionan igual.',
  2: 'Dibujo sin WebGL, con el lienzo 2D del navegador.',
};

// The introduction and the line, on a fresh State of the one instance: at load, and again
// after the end without reloading the page or making another instance.
function showIntroduction() {
  phase = 'loading';
  decoder = new TextDecoder('utf-8');
  pendingText = logLine = '';
  output.textContent = log.textContent = statusLine.textContent = pictureText.textContent = '';
  regimeLine.textContent = '';
  delete regimeLine.dataset.regime;
  document.querySelectorAll('#values output[data-value]').forEach(function(shown) { shown.textContent = ''; });
  valueButtons.forEach(function(b) { b.disabled = true; });
  showQuestion(false);
  showEnded(false);
  app.classList.add('waiting');
  stage.hidden = true;
  labPhaseChanged();
  showConsole(true);
  document.getElementById('prompt').hidden = false;
  line.value = '';
  program._quelvantaLoad();
  showPending();
  var painter = program._quelvantaPainter();
  painterNote.hidden = !painterNotes[painter];
  painterNote.textContent = painterNotes[painter] || '';
  // The painter's problem stays said at every start.
  statusLine.textContent = programErrors.join(' ');
  phase = 'waiting';
  line.disabled = false;
  line.focus();
  window.quelvantaIntroductionShown = performance.now();
}
actionButton('restart').addEventListener('click', showIntroduction);

// The one instance of the program, made at load; the introduction once the picture's font has
// loaded, so that the picture's first texts are drawn in it.
var fontLoaded = document.fonts ? document.fonts.load('10px "Quelvanta Picture Sans"').catch(function() {}) :
                                  Promise.resolve();
window.quelvantaInstances = 0;
line.disabled = true;
var settings = {
  canvas: pictureCanvas(),
  textCanvas: document.getElementById('text'),
  stdout: writeByte,
  stderr: writeErrorByte,
  onEnd: programEnded,
  onSummary: showSummary,
  postRun: [function() {
    makeKeyButtons(JSON.parse(program.UTF8ToString(program._quelvantaKeyList())));
    fontLoaded.then(showIntroduction);
  }],
};
program = settings;
window.quelvantaInstances++;
createQuelvanta(settings);

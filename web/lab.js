/* The lab (the panel #lab, beside the console or in its place; page.js places it): the hops the
   program counts on the running simulation, their rate against the theory, the Arrhenius plot
   and the table a class builds from its measurements, the pace of time (steps per animation
   frame, the pause, one step) and the exports. The numbers are the program's: Module.onLab
   after each animation frame while the lab is open, Module.onPoint for each measurement that
   becomes a point, quelvantaCurve for the theory's curve. */
var labButton = actionButton('lab');
var pauseButton = actionButton('pause');
var stepButton = actionButton('step');
var noteButton = actionButton('note');
var speedButtons = Array.from(labPanel.querySelectorAll('button[data-speed]'));
var plotCanvas = labPanel.querySelector('canvas[data-plot="arrhenius"]');
var tableBody = labPanel.querySelector('table[data-table="measurements"] tbody');
var paceLine = document.getElementById('lab-pace');
var tableColumns = Array.from(labPanel.querySelectorAll('table[data-table="measurements"] th'), function(th) {
  return th.dataset.column;
});

// A number in plain decimals with a point, never with an exponent, as every data-value and the
// CSV give it: the shortest digits that read back as the same number. "" for none.
function plainDecimal(x) {
  if (typeof x !== 'number' || !isFinite(x)) return '';
  var text = String(x);
  var parts = /^(-?)(\d)(?:\.(\d+))?e([+-]\d+)$/.exec(text);
  if (!parts) return text;
  var digits = parts[2] + (parts[3] || '');
  var point = 1 + parseInt(parts[4], 10);
  if (point <= 0) return parts[1] + '0.' + '0'.repeat(-point) + digits;
  if (point >= digits.length) return parts[1] + digits + '0'.repeat(point - digits.length);
  return parts[1] + digits.slice(0, point) + '.' + digits.slice(point);
}
// For the eye: a count as it is, other numbers to three significant digits.
function shortNumber(x) {
  if (!isFinite(x)) return '—';
  if (Number.isInteger(x) && Math.abs(x) < 1e15) return String(x);
  return plainDecimal(Number(x.toPrecision(3)));
}
// A parameter as the echo shows it (%g: six significant digits).
function parameterText(x) { return isFinite(x) ? plainDecimal(Number(x.toPrecision(6))) : String(x); }

// Each figure rewritten only when it changes: a panel rewritten costs the browser a layout.
function showFigure(name, value, text) {
  var output = labPanel.querySelector('output[data-measure="' + name + '"]');
  var number = typeof value === 'number' && isFinite(value);
  if (!number) {
    output.removeAttribute('data-value');
  } else if (output.dataset.value !== plainDecimal(value)) {
    output.dataset.value = plainDecimal(value);
  }
  var shown = !number ? '—' : text === undefined ? shortNumber(value) : text;
  if (output.textContent !== shown) output.textContent = shown;
}
function clearFigures() {
  labPanel.querySelectorAll('output[data-measure]').forEach(function(output) {
    output.removeAttribute('data-value');
    output.textContent = '';
  });
  paceLine.textContent = '';
}

// The pace: the program runs `speed` steps per animation frame (each with its frame's writes),
// none while paused. The lab closed, it is one and unpaused: the page runs exactly the program.
var speed = 1;
var paused = false;
var paceSamples = [];
var latest = null;  // the program's last figures
function labRuns() { return labOpen && phase === 'running'; }
function showPace() {
  speedButtons.forEach(function(button) {
    button.setAttribute('aria-pressed', Number(button.dataset.speed) === speed ? 'true' : 'false');
    button.disabled = !labRuns();
  });
  pauseButton.setAttribute('aria-pressed', paused ? 'true' : 'false');
  pauseButton.textContent = paused ? 'Seguir' : 'Pausa';
  pauseButton.disabled = !labRuns();
  stepButton.disabled = !labRuns() || !paused;
  noteButton.disabled = !labRuns() || !latest || !(latest.steps > 0);
}
speedButtons.forEach(function(button) {
  button.addEventListener('click', function() {
    speed = Number(button.dataset.speed);
    program._quelvantaSpeed(speed);
    paceSamples = [];
    showPace();
  });
});
pauseButton.addEventListener('click', function() {
  paused = !paused;
  program._quelvantaPause(paused ? 1 : 0);
  paceSamples = [];
  showPace();
  // The button that steps is the one a paused class wants next.
  if (paused && document.activeElement === pauseButton) stepButton.focus();
});
stepButton.addEventListener('click', function() { program._quelvantaStepOnce(); });
noteButton.addEventListener('click', function() { program._quelvantaNote(); });

// The steps per second reached over the last second, and whether frames are too short for the
// speed: the browser gives fewer animation frames than a 60 Hz screen shows while the steps
// fill most of each.
function countPace(now, ran, work) {
  paceSamples.push({time: now, ran: ran, work: work});
  while (paceSamples.length > 2 && now - paceSamples[0].time > 1000) paceSamples.shift();
}
function showStepsPerSecond() {
  var elapsed = paceSamples.length ? paceSamples[paceSamples.length - 1].time - paceSamples[0].time : 0;
  if (paceSamples.length < 3 || elapsed <= 0) return;
  var steps = 0;
  var busy = 0;
  for (var i = 1; i < paceSamples.length; i++) {
    steps += paceSamples[i].ran;
    busy += paceSamples[i].work;
  }
  var perSecond = Math.round(steps * 1000 / elapsed);
  showFigure('steps-per-second', perSecond);
  var framesPerSecond = (paceSamples.length - 1) * 1000 / elapsed;
  var short = !paused && speed > 1 && elapsed > 500 && framesPerSecond < 55 && busy / elapsed > 0.6;
  var words = short ? 'Un fotograma no da para ' + speed + ' pasos: el ordenador llega a ' + perSecond +
                      ' pasos por segundo, no a ' + speed * 60 + '.' : '';
  if (paceLine.textContent !== words) paceLine.textContent = words;
}

// The program's figures come after every animation frame; the panel shows them five times a
// second, and at once when a new measurement begins. Rewritten every frame, it would cost the
// browser a layout and a paint a frame, as much as the frame itself at 1024 wells on a slow
// machine.
var shownAt = -Infinity;
var shownMeasurement = -1;
// The plot, a picture of its own, once a second, and at once for a new measurement or a new
// point of the curve.
var plottedAt = -Infinity;
var plottedCurvePoints = -1;
function showLab(figures) {
  latest = figures;
  var now = performance.now();
  countPace(now, figures.ran, figures.work);
  if (now - shownAt < 200 && figures.measurement === shownMeasurement) return;
  var plot = now - plottedAt >= 1000 || figures.measurement !== shownMeasurement ||
             figures.curvePoints !== plottedCurvePoints;
  shownAt = now;
  shownMeasurement = figures.measurement;
  showFigure('hops', figures.hops);
  showFigure('steps', figures.steps);
  showFigure('time', figures.time, isFinite(figures.time) ? figures.time.toFixed(1) : undefined);
  showFigure('rate', figures.rate);
  showFigure('rate-error', figures.rateError);
  showFigure('theory', figures.theory);
  showStepsPerSecond();
  if (noteButton.disabled !== !(figures.steps > 0)) showPace();
  if (!plot) return;
  plottedAt = now;
  plottedCurvePoints = figures.curvePoints;
  drawPlot();
}

// The points the class has made: they stay through restarts until the page is closed.
var points = [];
function notePoint(row) {
  points.push(row);
  var line = document.createElement('tr');
  tableColumns.forEach(function(column) {
    var cell = document.createElement('td');
    var value = row[column];
    if (typeof value === 'number') cell.dataset.value = plainDecimal(value);
    var parameter = column === 'noise' || column === 'depth' || column === 'irregularity';
    cell.textContent = typeof value !== 'number' ? '—' : parameter ? parameterText(value) : shortNumber(value);
    line.appendChild(cell);
  });
  tableBody.appendChild(line);
  announce('Medida anotada: ruido ' + parameterText(row.noise) + ', profundidad ' + parameterText(row.depth) +
           ', ' + row.hops + ' saltos, tasa ' + shortNumber(row.rate) + '.');
  drawPlot();
}
program.onLab = showLab;
program.onPoint = notePoint;

// The Arrhenius plot: each point's rate with its error bar against V/T, on a logarithmic rate
// axis, beside the theory's curve for the landscape as it is; drawn at the screen's pixels.
var lastCurve = [];
var plotColours = {axes: '#111', grid: '#d8d8d8', curve: '#1d3f72', point: '#b00020', live: '#c25a00'};
// The plot's size, from the panel's: as wide as it, and low enough to show whole in it. Set when
// the page is laid out (layout() calls it), so that drawing it reads no layout.
var plotSize = {width: 0, height: 0};
function sizePlot() {
  if (labPanel.hidden) return;
  var cssWidth = Math.max(160, Math.floor(plotCanvas.parentElement.clientWidth) - 2);
  var body = document.getElementById('lab-body');
  var below = plotCanvas.getBoundingClientRect().top - body.getBoundingClientRect().top + body.scrollTop;
  var cssHeight = Math.max(140, Math.min(Math.round(cssWidth * 0.68), Math.floor(body.clientHeight - below) - 8));
  plotCanvas.style.width = cssWidth + 'px';
  plotCanvas.style.height = cssHeight + 'px';
  plotSize = {width: cssWidth, height: cssHeight};
  drawPlot();
}
function drawPlot() {
  if (labPanel.hidden || plotSize.width === 0) return;
  var cssWidth = plotSize.width;
  var cssHeight = plotSize.height;
  var ratio = window.devicePixelRatio || 1;
  var width = Math.round(cssWidth * ratio);
  var height = Math.round(cssHeight * ratio);
  if (plotCanvas.width !== width) plotCanvas.width = width;
  if (plotCanvas.height !== height) plotCanvas.height = height;
  var c = plotCanvas.getContext('2d');
  if (!c) return;
  c.setTransform(ratio, 0, 0, ratio, 0, 0);
  c.fillStyle = '#fff';
  c.fillRect(0, 0, cssWidth, cssHeight);

  if (labRuns()) lastCurve = JSON.parse(program.UTF8ToString(program._quelvantaCurve()));
  var curve = lastCurve;
  var marks = points.filter(function(p) { return p.rate > 0 && p.noise > 0 && p.depth > 0; }).map(function(p) {
    return {x: p.depth / p.noise, rate: p.rate, error: p.rate_error};
  });
  var live = null;
  if (latest && labOpen && latest.hops > 0 && latest.rate > 0 && latest.noise > 0 && latest.depth > 0)
    live = {x: latest.depth / latest.noise, rate: latest.rate, error: latest.rateError};

  var xs = [1, 7];
  var rates = [];
  curve.forEach(function(q) { xs.push(q[0]); rates.push(q[1]); });
  marks.concat(live ? [live] : []).forEach(function(m) {
    xs.push(m.x);
    rates.push(m.rate + m.error);
    rates.push(m.rate - m.error > 0 ? m.rate - m.error : m.rate);
  });
  rates = rates.filter(function(r) { return r > 0 && isFinite(r); });
  var xMin = Math.max(0, Math.floor(Math.min.apply(null, xs)) - 0.5);
  var xMax = Math.ceil(Math.max.apply(null, xs)) + 0.5;
  var low = rates.length ? Math.floor(Math.log10(Math.min.apply(null, rates))) : -3;
  var high = rates.length ? Math.ceil(Math.log10(Math.max.apply(null, rates))) : 0;
  if (high <= low) high = low + 1;

  var fontSize = Math.max(11, Math.min(16, Math.round(cssWidth / 32)));
  c.font = fontSize + 'px sans-serif';
  var left = 4.2 * fontSize, right = 10, top = 1.6 * fontSize, bottom = 2.6 * fontSize;
  var plotWidth = cssWidth - left - right, plotHeight = cssHeight - top - bottom;
  function px(x) { return left + (x - xMin) / (xMax - xMin) * plotWidth; }
  function py(rate) { return top + (high - Math.log10(rate)) / (high - low) * plotHeight; }
  var floorY = top + plotHeight;

  // Decades and whole V/T, labelled in plain decimals.
  c.lineWidth = 1;
  c.textBaseline = 'middle';
  c.textAlign = 'right';
  for (var k = low; k <= high; k++) {
    var y = py(Math.pow(10, k));
    c.strokeStyle = plotColours.grid;
    c.beginPath();
    c.moveTo(left, y);
    c.lineTo(left + plotWidth, y);
    c.stroke();
    c.fillStyle = plotColours.axes;
    c.fillText(plainDecimal(Number(Math.pow(10, k).toPrecision(1))), left - 4, y);
  }
  c.textAlign = 'center';
  c.textBaseline = 'top';
  for (var x = Math.ceil(xMin); x <= xMax; x++) {
    c.strokeStyle = plotColours.grid;
    c.beginPath();
    c.moveTo(px(x), top);
    c.lineTo(px(x), floorY);
    c.stroke();
    c.fillStyle = plotColours.axes;
    c.fillText(String(x), px(x), floorY + 4);
  }
  c.strokeStyle = plotColours.axes;
  c.strokeRect(left, top, plotWidth, plotHeight);
  c.fillText('V/T: la barrera sobre el ruido', left + plotWidth / 2, floorY + 4 + 1.1 * fontSize);
  c.textAlign = 'left';
  c.textBaseline = 'alphabetic';
  c.fillText('tasa de saltos', 2, top - 0.5 * fontSize);

  // The theory's curve, straight between its points on the logarithmic axis.
  c.save();
  c.beginPath();
  c.rect(left, top, plotWidth, plotHeight);
  c.clip();
  c.strokeStyle = plotColours.curve;
  c.lineWidth = 2;
  c.beginPath();
  curve.forEach(function(q, n) {
    if (n === 0) c.moveTo(px(q[0]), py(q[1]));
    else c.lineTo(px(q[0]), py(q[1]));
  });
  c.stroke();
  function errorBar(m, colour) {
    var lowY = m.rate - m.error > 0 ? py(m.rate - m.error) : floorY;
    c.strokeStyle = colour;
    c.lineWidth = 1.5;
    c.beginPath();
    c.moveTo(px(m.x), py(m.rate + m.error));
    c.lineTo(px(m.x), lowY);
    c.moveTo(px(m.x) - 4, py(m.rate + m.error));
    c.lineTo(px(m.x) + 4, py(m.rate + m.error));
    c.moveTo(px(m.x) - 4, lowY);
    c.lineTo(px(m.x) + 4, lowY);
    c.stroke();
  }
  marks.forEach(function(m) {
    errorBar(m, plotColours.point);
    c.fillStyle = plotColours.point;
    c.beginPath();
    c.arc(px(m.x), py(m.rate), 4, 0, 2 * Math.PI);
    c.fill();
  });
  if (live) {
    errorBar(live, plotColours.live);
    c.strokeStyle = plotColours.live;
    c.lineWidth = 2;
    c.beginPath();
    c.arc(px(live.x), py(live.rate), 5, 0, 2 * Math.PI);
    c.stroke();
  }
  c.restore();

  if (curve.length === 0 && marks.length === 0) {
    c.fillStyle = plotColours.axes;
    c.textAlign = 'center';
    c.textBaseline = 'middle';
    c.fillText('Caven los pozos (V): la curva de la teoría llega con ellos.', left + plotWidth / 2,
               top + plotHeight / 2, plotWidth - 8);
  }
  // What is what, in the top right corner.
  c.textAlign = 'right';
  c.textBaseline = 'top';
  var legend = [['teoría', plotColours.curve], ['en curso', plotColours.live], ['medidas', plotColours.point]];
  var at = left + plotWidth - 6;
  legend.forEach(function(entry) {
    c.fillStyle = entry[1];
    c.fillText(entry[0], at, top + 4);
    at -= c.measureText(entry[0]).width + fontSize;
  });
}

// The exports, made when the link is followed: data: URLs, so that the page asks nothing of the
// network and works from disk.
function tableCsv() {
  var lines = [tableColumns.join(',')];
  points.forEach(function(row) {
    lines.push(tableColumns.map(function(column) { return plainDecimal(row[column]); }).join(','));
  });
  return lines.join('\n') + '\n';
}
// The picture as it shows: the frame painted again (a WebGL canvas keeps its pixels only until
// they are shown) with its texts' layer over it, at the canvas's pixels.
function pictureDataUrl() {
  program._quelvantaRepaint();
  var canvas = pictureCanvas();
  var texts = document.getElementById('text');
  var copy = document.createElement('canvas');
  copy.width = canvas.width;
  copy.height = canvas.height;
  var c = copy.getContext('2d');
  c.fillStyle = '#fff';
  c.fillRect(0, 0, copy.width, copy.height);
  c.drawImage(canvas, 0, 0);
  c.drawImage(texts, 0, 0, copy.width, copy.height);
  return copy.toDataURL('image/png');
}
labPanel.querySelector('a[data-export="csv"]').addEventListener('click', function(event) {
  event.currentTarget.href = 'data:text/csv;charset=utf-8,' + encodeURIComponent(tableCsv());
});
labPanel.querySelector('a[data-export="png"]').addEventListener('click', function(event) {
  event.currentTarget.href = pictureDataUrl();
});

// Opening and closing. Closed, the page is as it was before it opened: the same panels, the same
// layout and picture, one step a frame.
function openLab(open) {
  if (open === labOpen) return;
  if (open && phase !== 'running' && phase !== 'ended') return;
  labOpen = open;
  if (phase === 'running') program._quelvantaLab(open ? 1 : 0);
  speed = 1;
  paused = false;
  paceSamples = [];
  latest = null;
  clearFigures();
  labButton.setAttribute('aria-expanded', open ? 'true' : 'false');
  labButton.textContent = open ? 'Cerrar laboratorio' : 'Laboratorio';
  shownAt = -Infinity;
  showPace();
  layout();
}
labButton.addEventListener('click', function() { openLab(!labOpen); });

// The program started, ended or is back at its introduction. At the end the lab keeps what it
// showed, its pace controls disabled; a new start's introduction closes it.
function labPhaseChanged() {
  if (phase !== 'running' && phase !== 'ended') openLab(false);
  showPace();
}

// Static texts served under /static/.
#include "web/assets.h"

namespace orvo::web {

// Holds the style sheet and the chart script as text compiled into the program, and the server
// sends each one unchanged as a resource of its own. Both are raw strings with their own closing
// delimiter, so quotes and brackets need no escaping, and a note written inside one travels to the
// browser. The script runs once, when it loads: the canvases must be in the page by then and
// Chart.js must have loaded before it, or nothing is drawn. Pages and texts are tied together only
// by class names and data attributes, so a rename has to be made on both sides.
const char kStyleCss[] = R"css(
* { box-sizing: border-box; }
body { margin: 0; font: 15px/1.4 "DejaVu Sans", Arial, sans-serif; color: #1d2630; background: #f4f6f8; }
header { display: flex; flex-wrap: wrap; align-items: center; gap: 1em; padding: .5em 1em;
         background: #1f3a56; color: #fff; }
header .brand { font-weight: bold; font-size: 1.1em; }
header .menu { display: flex; flex-wrap: wrap; align-items: center; gap: 1em; flex: 1; min-width: 0; }
header nav { display: flex; flex-wrap: wrap; gap: .2em; flex: 1; }
.menu-toggle { position: absolute; opacity: 0; width: 1px; height: 1px; pointer-events: none; }
.menu-button { display: none; margin-left: auto; padding: .35em .8em; border: 1px solid #6f8fae;
               border-radius: 4px; cursor: pointer; user-select: none; }
.menu-toggle:focus-visible + .menu-button { outline: 2px solid #fff; }
header nav a { color: #dfe8f1; text-decoration: none; padding: .35em .7em; border-radius: 4px; }
header nav a.active, header nav a:hover { background: #35597c; color: #fff; }
header form.signout { margin: 0; display: flex; align-items: center; gap: .5em; }
main { padding: 1em 1.5em 3em; max-width: 1200px; }
h1 { font-size: 1.5em; margin: .3em 0 .6em; }
h2 { font-size: 1.15em; margin: 1.4em 0 .5em; }
table { border-collapse: collapse; background: #fff; margin: .3em 0 1em; }
th, td { border: 1px solid #d5dbe1; padding: .3em .6em; text-align: left; vertical-align: top; }
th { background: #e8edf2; }
td.num, th.num { text-align: right; font-variant-numeric: tabular-nums; }
tr.refund td { color: #8a1f11; }
tr.lines td { background: #fafbfc; font-size: .92em; }
p.error { background: #fde8e6; border: 1px solid #d9534f; color: #8a1f11; padding: .6em .8em; }
p.notice { background: #e7f5e9; border: 1px solid #4cae4c; color: #1e5e24; padding: .6em .8em; }
ul.problems { background: #fde8e6; border: 1px solid #d9534f; color: #8a1f11; padding: .6em 2em; }
form.inline { display: inline; }
form.edit label { display: block; margin: .5em 0; }
form.edit label.check input { margin-right: .4em; }
fieldset { border: 1px solid #c9d1d9; background: #fff; margin: 0 0 1em; padding: .6em 1em 1em; }
legend { font-weight: bold; padding: 0 .3em; }
.grid { display: grid; grid-template-columns: repeat(auto-fill, minmax(min(260px, 100%), 1fr)); gap: .6em 1.2em; }
.grid label { display: flex; flex-direction: column; font-size: .9em; color: #3a4754; }
.grid label small { color: #6b7785; }
input, select, button { font: inherit; padding: .3em .4em; }
input[readonly] { background: #eef1f4; }
button { background: #2d6aa3; color: #fff; border: 0; border-radius: 4px; padding: .4em 1em; cursor: pointer; }
button.danger { background: #b33a2e; }
.search { display: flex; flex-wrap: wrap; gap: .6em; align-items: end; margin-bottom: 1em; }
.cards { display: flex; flex-wrap: wrap; gap: 1em; margin-bottom: 1em; }
.card { background: #fff; border: 1px solid #d5dbe1; padding: .6em 1em; min-width: 150px; }
.card b { display: block; font-size: 1.4em; }
.charts { display: grid; grid-template-columns: repeat(auto-fit, minmax(min(420px, 100%), 1fr)); gap: 1em; }
.chart { background: #fff; border: 1px solid #d5dbe1; padding: .6em; height: 300px; }
.scroll { overflow-x: auto; max-width: 100%; }
progress { width: 100%; max-width: 500px; height: 1.4em; }
.signin { max-width: 360px; background: #fff; border: 1px solid #d5dbe1; padding: 1em 1.5em; }
.signin label { display: block; margin: .6em 0; }
.signin input { width: 100%; }
.muted { color: #6b7785; }
.scroll { overflow-x: auto; max-width: 100%; }
nav.pager { margin: .5em 0; display: flex; flex-wrap: wrap; gap: .3em .8em; }
table.record th { width: 14em; }
.settings-grid { display: grid; grid-template-columns: repeat(auto-fill, minmax(min(300px, 100%), 1fr)); gap: .9em 1.4em; }
.setting { display: flex; flex-direction: column; gap: .2em; min-width: 0; }
.setting > label { font-weight: bold; font-size: .92em; color: #2a3744; }
.setting small { color: #6b7785; font-size: .85em; }
.setting .field { display: flex; align-items: center; gap: .3em; }
.setting input[type=text] { width: 100%; max-width: 100%; }
.setting input.short { width: 9em; }
.setting.switch > label { display: flex; align-items: center; gap: .5em; font-weight: bold; }
.setting.switch input[type=checkbox] { appearance: none; width: 2.4em; height: 1.3em; margin: 0;
    border-radius: 1em; background: #b7c1cb; position: relative; cursor: pointer; flex: none; }
.setting.switch input[type=checkbox]::after { content: ""; position: absolute; top: .15em; left: .15em;
    width: 1em; height: 1em; border-radius: 50%; background: #fff; transition: left .1s; }
.setting.switch input[type=checkbox]:checked { background: #2d6aa3; }
.setting.switch input[type=checkbox]:checked::after { left: 1.25em; }
.setting [aria-invalid=true] { outline: 2px solid #d9534f; }
details.part { margin: .9em 0 0; }
details.part summary { cursor: pointer; font-weight: bold; color: #1f3a56; padding: .3em 0; }
details.part > .settings-grid { padding: .4em 0 0 1em; border-left: 3px solid #d5dbe1; }
nav.groups { display: flex; flex-wrap: wrap; gap: .3em 1em; margin: 0 0 1em; }
.save-bar { position: sticky; bottom: 0; background: #f4f6f8; padding: .6em 0; margin: 0; }
form.permissions { background: #fff; border: 1px solid #c9d1d9; padding: .8em 1em; max-width: 900px; }
code { overflow-wrap: anywhere; }
@media (max-width: 760px) {
  header { gap: .5em; }
  .menu-button { display: inline-block; }
  header .menu { display: none; flex-basis: 100%; flex-direction: column; align-items: stretch; gap: .4em; }
  .menu-toggle:checked ~ .menu { display: flex; }
  header nav { flex-direction: column; }
  header nav a { padding: .55em .7em; }
  header form.signout { justify-content: space-between; border-top: 1px solid #35597c; padding-top: .4em; }
}
@media (max-width: 600px) {
  main { padding: .6em .6em 2em; }
  /* A table that does not stack scrolls inside itself. */
  main table:not(.stack) { display: block; overflow-x: auto; max-width: 100%; }
  main table:not(.stack) td, main table:not(.stack) th { white-space: nowrap; }
  .search input, .search select { max-width: 100%; }
  .signin { max-width: 100%; }
  /* A form's own labels (not in a grid or a search bar) take a line each. */
  main form:not(.search):not(.inline) > label { display: block; margin: .4em 0; }
  main form:not(.search):not(.inline) > label > input[type=text] { display: block; width: 100%; }
  table.stack, table.stack tbody, table.stack tr, table.stack td { display: block; width: auto; }
  /* Each stacked cell names its column itself; the heading row stays for screen readers. */
  table.stack thead { position: absolute; width: 1px; height: 1px; overflow: hidden; clip-path: inset(50%); }
  table.stack tr { margin-bottom: .6em; border: 1px solid #d5dbe1; background: #fff; }
  table.stack td { border: none; text-align: left; padding: .15em .6em; overflow-wrap: anywhere; }
  table.stack td[data-label]::before { content: attr(data-label) ": "; font-weight: bold; }
  form.search label, form.edit input:not([type=checkbox]), form.edit select { display: block; max-width: 100%; }
}
@media print {
  header, .noprint, p.notice { display: none; }
  body, main { background: #fff; margin: 0; padding: 0; max-width: none; }
  table { width: 100%; font-size: 10pt; }
  th, td { padding: .2em .35em; }
  .card { border: 0; padding: 0 1em 0 0; }
}
)css";

// Draws every <canvas class="takings"> from its data-labels and data-values (comma lists):
// the page stays readable without it, the tables hold the same figures.
const char kSalesChartJs[] = R"js(
(function () {
  'use strict';
  if (typeof Chart === 'undefined') return;
  document.querySelectorAll('canvas.takings').forEach(function (canvas) {
    var labels = (canvas.dataset.labels || '').split(',');
    var values = (canvas.dataset.values || '').split(',').map(Number);
    new Chart(canvas, {
      type: canvas.dataset.kind === 'line' ? 'line' : 'bar',
      data: { labels: labels, datasets: [{ label: canvas.dataset.title || 'Takings',
        data: values, backgroundColor: '#2d6aa3', borderColor: '#1f3a56', fill: false }] },
      options: { responsive: true, maintainAspectRatio: false, animation: false,
        plugins: { legend: { display: false },
                   title: { display: true, text: canvas.dataset.title || '' } },
        scales: { y: { beginAtZero: true } } }
    });
  });
})();
)js";

}  // namespace orvo::web

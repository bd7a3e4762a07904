// The web game in a real Chromium, on a phone's screen with a finger: the
// first level is played by touch drags over the wheel, the finish panel is
// seen, the page is reloaded and the progress is still there (in English
// with the page's last write-back to IndexedDB cut off); then the
// welcome screen, the shop and the city list are opened by touch. Once in
// each language, chosen by the browser's language. Any JavaScript error, any
// failed request or any error status fails the run.
//
//   node tests/browser/play.cjs BUILD_DIR SHOT_DIR
// with PLAYWRIGHT_CORE naming the playwright-core module folder. The page is
// served by scripts/web-server.py on 127.0.0.1 and a free port, started and
// stopped here. Prints the measured sizes and times (nothing is asserted on
// them) as lines starting with "measure:".
"use strict";
const { spawn } = require("child_process");
const fs = require("fs");
const path = require("path");
const { chromium } = require(process.env.PLAYWRIGHT_CORE || "playwright-core");

const [buildDir, shotDir] = process.argv.slice(2);
const root = path.resolve(__dirname, "../..");
// In English the page is reloaded before the level's end reaches IndexedDB
// (its write-backs are held back from the last word on), as when a player
// closes the page a moment after a save; the progress must still be there.
const LANGUAGES = [
  { locale: "en-US", language: "en", cutWriteBack: true },
  { locale: "es-ES", language: "es" },
  { locale: "pt-BR", language: "pt" },
];

function fail(message) {
  throw new Error(message);
}

function startServer() {
  return new Promise((resolve, reject) => {
    const server = spawn("python3", [path.join(root, "scripts/web-server.py"), buildDir, "--port", "0"], {
      env: { ...process.env, GLYPHTREK_WEB_QUIET: "1" },
      stdio: ["ignore", "pipe", "inherit"],
    });
    let text = "";
    server.stdout.on("data", (chunk) => {
      text += chunk;
      const m = text.match(/^(http:\/\/127\.0\.0\.1:\d+\/)$/m);
      if (m) resolve({ server, url: m[1] });
    });
    server.on("exit", (code) => reject(new Error("the web server ended with " + code)));
  });
}

// The game's page with its problems collected.
async function openPage(browser, locale, url) {
  const context = await browser.newContext({
    viewport: { width: 390, height: 844 },
    deviceScaleFactor: 3,
    isMobile: true,
    hasTouch: true,
    locale,
  });
  const page = await context.newPage();
  const problems = [];
  page.on("pageerror", (e) => problems.push("JavaScript error: " + e.message));
  page.on("console", (m) => {
    if (m.type() === "error") problems.push("console error: " + m.text());
  });
  // A request still on its way when the test itself reloads the page (the
  // game's HEAD for today's date, say) is cut by the browser: that is the
  // reload's doing, not the page's.
  const nav = { reloading: false };
  page.on("requestfailed", (r) => {
    const error = (r.failure() || {}).errorText;
    if (nav.reloading && error === "net::ERR_ABORTED") return;
    problems.push("request failed: " + r.method() + " " + r.url() + " " + error);
  });
  page.on("response", (r) => {
    if (r.status() >= 400) problems.push("HTTP " + r.status() + ": " + r.url());
  });
  const touch = await context.newCDPSession(page);
  return { context, page, problems, touch, nav };
}

function check(problems) {
  if (problems.length) fail(problems.join("\n"));
}

async function dump(page, fields) {
  const text = await page.evaluate((f) => window.glyphtrek.dump(f), fields);
  return JSON.parse(text);
}

// Polls the dump until `test` holds (the frames run on their own).
async function until(page, fields, test, what, seconds = 60) {
  const end = Date.now() + seconds * 1000;
  let last;
  while (Date.now() < end) {
    // Fields of screens not built yet are unknown while the game boots.
    try {
      last = await dump(page, fields);
      if (test(last)) return last;
    } catch (e) {
      last = String(e.message || e).split("\n")[0];
    }
    await page.waitForTimeout(50);
  }
  fail("waited " + seconds + " s for " + what + "; the last dump: " + JSON.stringify(last));
}

async function waitFrames(page, n) {
  const start = (await dump(page, "frame")).frame;
  await until(page, "frame", (d) => d.frame >= start + n, n + " frames", 20);
}

async function loadGame(t, url) {
  const started = Date.now();
  t.nav.reloading = true;
  try {
    await t.page.goto(url);
  } finally {
    t.nav.reloading = false;
  }
  await t.page.waitForFunction(
    () => window.glyphtrek && (window.glyphtrek.firstFrameMs !== null || window.glyphtrek.failure),
    null, { timeout: 120000 });
  const failure = await t.page.evaluate(() => window.glyphtrek.failure);
  if (failure) fail("the game did not start: " + failure);
  return Date.now() - started;
}

// Canvas coordinates (y up) -> the page's points, through the same
// letterbox the game draws with.
async function toPage(t, point) {
  // The canvas size comes with the level screen's layout (kept from there).
  if (!t.canvas) {
    const { layout } = await until(t.page, "layout", (d) => d.layout, "the level screen's layout", 20);
    t.canvas = layout.canvas;
  }
  const [cw, ch] = t.canvas;
  const { w, h } = await t.page.evaluate(() => ({ w: window.innerWidth, h: window.innerHeight }));
  const scale = Math.min(w / cw, h / ch);
  return { x: (w - cw * scale) / 2 + point[0] * scale, y: (h - ch * scale) / 2 + (ch - point[1]) * scale };
}

// The fingers on the screen now: the first has id 1, a second one id 2.
async function touchEvent(t, type, points) {
  await t.touch.send("Input.dispatchTouchEvent", {
    type,
    touchPoints: points.map((p, i) => ({ x: p.x, y: p.y, id: i + 1, radiusX: 4, radiusY: 4, force: 1 })),
  });
}

// A finger laid on the first point, slid through the others (resting a few
// frames on each, as a player's finger does) and lifted. With `second`, a
// second finger rests on that point from after the first one's press to the
// end, which the game must not take as its finger.
async function drag(t, canvasPoints, second) {
  const points = [];
  for (const p of canvasPoints) points.push(await toPage(t, p));
  const other = second ? [await toPage(t, second)] : [];
  await touchEvent(t, "touchStart", [points[0]]);
  await waitFrames(t.page, 2);
  if (second) {
    await touchEvent(t, "touchStart", [points[0], ...other]);
    await waitFrames(t.page, 2);
  }
  for (let i = 1; i < points.length; ++i) {
    const a = points[i - 1], b = points[i];
    for (let s = 1; s <= 4; ++s) {
      await touchEvent(t, "touchMove", [{ x: a.x + ((b.x - a.x) * s) / 4, y: a.y + ((b.y - a.y) * s) / 4 }, ...other]);
      await waitFrames(t.page, 1);
    }
    await waitFrames(t.page, 2);
  }
  await touchEvent(t, "touchEnd", []);
  await waitFrames(t.page, 2);
}

async function tapPoint(t, canvasPoint) {
  const p = await toPage(t, canvasPoint);
  await touchEvent(t, "touchStart", [p]);
  await waitFrames(t.page, 2);
  await touchEvent(t, "touchEnd", []);
  await waitFrames(t.page, 2);
}

// Taps the button whose path ends with `name` once it has come to rest (a
// screen sliding or fading in moves its buttons).
async function tapNamed(t, name) {
  const pointOf = async () => {
    const { buttons } = await until(t.page, "buttons",
      (d) => Object.keys(d.buttons).some((k) => k === name || k.endsWith("/" + name)), name + " on screen", 20);
    return buttons[Object.keys(buttons).find((k) => k === name || k.endsWith("/" + name))];
  };
  let point = await pointOf();
  for (let tries = 0; tries < 40; ++tries) {
    await waitFrames(t.page, 10);
    const again = await pointOf();
    if (JSON.stringify(again) === JSON.stringify(point)) break;
    point = again;
  }
  await tapPoint(t, point);
}

// The word spelt on the wheel by a finger: each letter's button at most
// once, touched where the level screen's layout says a finger touches it.
// With `secondFinger`, another finger rests on a letter the word does not
// use (when there is one) all the while.
async function spell(t, word, secondFinger) {
  const { layout } = await dump(t.page, "layout");
  const wheel = layout.letters.map((l) => ({ letter: l.letter, point: l.at }));
  const used = new Set();
  const points = [];
  for (const letter of Array.from(word)) {
    const i = wheel.findIndex((b, k) => !used.has(k) && b.letter === letter);
    if (i < 0) fail("the wheel " + JSON.stringify(wheel) + " has no free \"" + letter + "\" for " + word);
    used.add(i);
    points.push(wheel[i].point);
  }
  const spare = wheel.find((b, k) => !used.has(k));
  await drag(t, points, secondFinger && spare ? spare.point : null);
}

async function shot(t, name) {
  fs.mkdirSync(shotDir, { recursive: true });
  await t.page.screenshot({ path: path.join(shotDir, name + ".png") });
}

async function measure(t, language, loadMs) {
  const timing = await t.page.evaluate(() => ({
    firstFrameMs: window.glyphtrek.firstFrameMs,
    files: performance.getEntriesByType("resource").concat(performance.getEntriesByType("navigation")).map((e) => ({
      name: e.name.replace(location.origin, ""), transfer: e.transferSize, encoded: e.encodedBodySize,
      decoded: e.decodedBodySize,
    })),
  }));
  // Each file once (the thread workers load the same script).
  const files = {};
  for (const f of timing.files) files[f.name] = { transferBytes: f.transfer, gzipBytes: f.encoded, bytes: f.decoded };
  const total = Object.values(files).reduce((n, f) => n + f.transferBytes, 0);
  console.log("measure: " + JSON.stringify({ language, navigationToFirstFrameMs: Math.round(timing.firstFrameMs),
    gotoToFirstFrameMs: loadMs, transferBytesTotal: total, files }));
}

async function playLanguage(browser, url, { locale, language, cutWriteBack }) {
  const t = await openPage(browser, locale, url);
  try {
    const loadMs = await loadGame(t, url);
    await measure(t, language, loadMs);
    check(t.problems);
    const start = await until(t.page, ["ActiveScreen", "language", "levelScreen", "level"],
      (d) => d.ActiveScreen === "Gameplayscreen" && d.levelScreen && d.levelScreen.boardReady, "the first level");
    const playableMs = await t.page.evaluate(() => performance.now());
    console.log("measure: " + JSON.stringify({ language, navigationToPlayableBoardMs: Math.round(playableMs) }));
    if (JSON.stringify(start.language).indexOf(language) < 0) {
      fail("the browser's language " + locale + " gave the game's language " + JSON.stringify(start.language));
    }
    // On the first start the consent card asks; the player agrees by touch.
    const consent = await until(t.page, ["privacy"], (d) => d.privacy.formOpen || d.privacy.consentStepEnded,
      "the consent card or the end of the consent step");
    if (consent.privacy.formOpen) {
      await waitFrames(t.page, 30);
      await shot(t, language + "-0-consent");
      await tapNamed(t, "ConsentAgreeButton");
      await until(t.page, ["privacy"], (d) => !d.privacy.formOpen, "the consent card closed", 20);
    }
    await waitFrames(t.page, 30);
    await shot(t, language + "-1-first-level");
    const words = start.level.PuzzleWords.filter((w) => !w.isBonusWord).map((w) => w.word);
    for (const [n, word] of words.entries()) {
      if (cutWriteBack && n === words.length - 1) {
        // Everything before the last word is in IndexedDB; nothing after it gets there.
        await t.page.waitForFunction(() => { const s = window.glyphtrek.storage(); return s.synced > 0 && !s.busy; });
        await t.page.evaluate(() => { Module.gtStorage.sync = () => {}; });
      }
      await spell(t, word, n === 0);
      const after = await dump(t.page, ["level", "ActiveScreen", "levelScreen"]);
      const found = after.level ? after.level.PuzzleWords.find((w) => w.word === word) : null;
      // The last word ends the level: the board may be gone already.
      if (after.ActiveScreen === "Gameplayscreen" && found && !found.isFound) {
        fail("the drag over " + word + " did not find it: " + JSON.stringify(after));
      }
    }
    const finish = await until(t.page, ["ActiveScreen", "currentPuzzleIndex", "highestPuzzleIndex", "credit"],
      (d) => d.ActiveScreen === "LevelFinishPanel", "the finish panel");
    await waitFrames(t.page, 240);
    await shot(t, language + "-2-finish");
    if (finish.highestPuzzleIndex < 1) fail("the finished level was not counted: " + JSON.stringify(finish));
    check(t.problems);

    // Reloaded once the data folder has been written back to IndexedDB (or,
    // with the write-backs held back, at once).
    if (!cutWriteBack) {
      await t.page.waitForFunction(() => { const s = window.glyphtrek.storage(); return s.synced > 0 && !s.busy; });
    }
    await loadGame(t, url);
    // The store is read while the game boots: the level reached shows once
    // the welcome screen has taken it in (within a few seconds, or it is lost).
    const back = await until(t.page, ["ActiveScreen", "currentPuzzleIndex", "highestPuzzleIndex", "credit"],
      (d) => d.ActiveScreen && d.ActiveScreen !== "LoadingScreen" &&
             d.highestPuzzleIndex === finish.highestPuzzleIndex && d.credit === finish.credit,
      "the progress after the reload (before it: " + JSON.stringify(finish) + ")", 20);
    if (cutWriteBack) {
      const storage = await t.page.evaluate(() => window.glyphtrek.storage());
      if (!(storage.restored > 0)) fail("the progress came back without the files kept in localStorage: " + JSON.stringify(storage));
    }
    await waitFrames(t.page, 60);
    await shot(t, language + "-3-after-reload");

    // The welcome screen, its shop and the city list, by touch.
    // A level in front goes back to the welcome screen with the back key.
    if (back.ActiveScreen !== "WelcomeScreen") await t.page.keyboard.press("Escape");
    await until(t.page, ["ActiveScreen"], (d) => d.ActiveScreen === "WelcomeScreen", "the welcome screen", 20);
    await shot(t, language + "-4-welcome");
    await tapNamed(t, "ShopButtonInWelcomeScreen");
    await until(t.page, ["shop"], (d) => d.shop.open, "the shop", 20);
    await waitFrames(t.page, 60);
    await shot(t, language + "-5-shop");
    await t.page.keyboard.press("Escape");
    await until(t.page, ["shop", "ActiveScreen"], (d) => !d.shop.open && d.ActiveScreen === "WelcomeScreen",
      "the shop closed by the back key", 20);
    // Leaving the shop without buying may bring the free-coins offer: the
    // player closes it.
    await waitFrames(t.page, 60);
    if ((await dump(t.page, "ActiveScreen")).ActiveScreen === "WatchPanel") {
      await shot(t, language + "-5b-offer");
      await tapNamed(t, "WatchPanel/BG/CloseVideoButton");
      await until(t.page, ["ActiveScreen"], (d) => d.ActiveScreen === "WelcomeScreen", "the offer closed", 20);
    }
    await tapNamed(t, "PlayButtonInMainScreen");
    // Play goes on with the level after the finished one.
    await until(t.page, ["ActiveScreen", "currentPuzzleIndex"],
      (d) => d.ActiveScreen === "Gameplayscreen" && d.currentPuzzleIndex === finish.currentPuzzleIndex,
      "the level after the finished one (" + (finish.currentPuzzleIndex + 1) + ")", 20);
    await waitFrames(t.page, 60);
    await tapNamed(t, "TopBar/LevelButton");
    const cities = await until(t.page, ["ActiveScreen", "map"],
      (d) => d.ActiveScreen === "MainLevelScreen" && d.map && d.map.view === "cities", "the city list", 20);
    await waitFrames(t.page, 60);
    await shot(t, language + "-6-cities");
    if (!cities.map.cities.length) fail("the city list is empty");

    // The phone turned: the canvas follows the viewport, the picture stays
    // 9:16 between bars.
    await t.page.setViewportSize({ width: 844, height: 390 });
    await t.page.waitForFunction(() => {
      const c = document.getElementById("canvas");
      return c.width === Math.round(innerWidth * Math.min(devicePixelRatio, 2)) &&
             c.height === Math.round(innerHeight * Math.min(devicePixelRatio, 2));
    }, null, { timeout: 20000 });
    await waitFrames(t.page, 30);
    await shot(t, language + "-7-turned");
    await t.page.setViewportSize({ width: 390, height: 844 });
    await waitFrames(t.page, 30);
    check(t.problems);
    console.log("ok: " + language + ": first level by touch, finish panel, progress kept over a reload, " +
                "welcome screen, shop and city list");
  } catch (e) {
    await shot(t, language + "-failed").catch(() => {});
    throw e;
  } finally {
    await t.context.close();
  }
}

async function main() {
  const { server, url } = await startServer();
  const args = ["--headless", "--disable-gpu", "--disable-quic", "--no-first-run", "--disable-background-networking",
                "--disable-component-update", "--disable-sync"];
  const browser = await chromium.launch({
    executablePath: process.env.CHROMIUM || "/usr/bin/chromium",
    args,
    // Chromium's sandbox cannot start as root.
    chromiumSandbox: process.getuid() !== 0,
  });
  try {
    const only = process.env.GLYPHTREK_WEB_LANGUAGES;
    for (const l of LANGUAGES) {
      if (only && !only.split(",").includes(l.language)) continue;
      await playLanguage(browser, url, l);
    }
  } finally {
    await browser.close();
    server.kill("SIGTERM");
  }
}

main().catch((e) => {
  console.error("web test failed: " + (e && e.stack ? e.stack : e));
  process.exit(1);
});

#!/usr/bin/env python3
"""Writes the factory presets into resources/presets/.

Each sound is a set of changes over a neutral voice (the values of
init_clean.xml). Every file stores the same 76 common parameters, in one fixed
order, plus any of the ten optional ones that the sound sets.

    tools/make_presets.py             write the files
    tools/make_presets.py --balance   also render each file with OrvanthRender
                                      (build it first) and rewrite the output
                                      gains at the end of this script so that
                                      every preset meets the set's loudness
"""

import math
import os
import re
import subprocess
import sys

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
PRESET_DIR = os.path.join(ROOT, "resources", "presets")
RENDER_TOOL = os.path.join(ROOT, "build", "tools", "render", "OrvanthRender")

# --- parameter set --------------------------------------------------------------

COMMON = """osc1Wave osc1DcwDepth osc1DcwAttack osc1DcwDecay osc1DcwSustain osc1DcwRelease osc1Level
osc1PulseWidth syncOsc1 osc2Wave osc2DcwDepth osc2DcwAttack osc2DcwDecay osc2DcwSustain osc2DcwRelease
osc2Level osc2Detune osc2DetuneHz detuneMode osc2PhaseOffset osc2PulseWidth syncOsc2 oscDrift subMode
subWave subDcwDepth subLevel noiseLevel noiseColour noiseRouting mode drive velToDrive driveGain
driveAutoMakeup driveMode filterCutoff filterReso filterEnvAmount velToFilterEnv filterModel
filterAttack filterDecay filterSustain filterRelease ampAttack ampDecay ampSustain ampRelease glideTime
legato phaseMode stereoMode octave outputGain lfo1Rate lfo1Depth lfo1Shape lfo1Sync lfo1Phase
mod1Source mod1Dest mod1Amount matrix1Curve mod2Source mod2Dest mod2Amount matrix2Curve mod3Source
mod3Dest mod3Amount matrix3Curve mod4Source mod4Dest mod4Amount matrix4Curve""".split()

OPTIONAL = """filterEnabled osc1Fine osc2Fine subOctave osc1Semitone subRouting osc2Semitone drivePosition
stereoWidth driveMix""".split()

TIME = (0.001, 4.0)
FLOATS = {
    "osc1DcwDepth": (0, 1), "osc1DcwAttack": TIME, "osc1DcwDecay": TIME, "osc1DcwSustain": (0, 1),
    "osc1DcwRelease": TIME, "osc1Level": (-60, 6), "osc1PulseWidth": (0.05, 0.95), "osc1Semitone": (-12, 12),
    "osc1Fine": (-50, 50), "osc2DcwDepth": (0, 1), "osc2DcwAttack": TIME, "osc2DcwDecay": TIME,
    "osc2DcwSustain": (0, 1), "osc2DcwRelease": TIME, "osc2Level": (-60, 6), "osc2Detune": (-100, 100),
    "osc2DetuneHz": (-20, 20), "osc2PhaseOffset": (-180, 180), "osc2PulseWidth": (0.05, 0.95),
    "osc2Semitone": (-12, 12), "osc2Fine": (-50, 50), "oscDrift": (0, 1), "subDcwDepth": (0, 1),
    "subLevel": (-120, 0), "noiseLevel": (-90, 0), "noiseRouting": (0, 1), "driveMix": (0, 1),
    "drive": (0, 24), "velToDrive": (0, 1), "driveGain": (-12, 24), "filterCutoff": (20, 20000),
    "filterReso": (0, 1), "filterEnvAmount": (-48, 48), "velToFilterEnv": (0, 1), "filterAttack": TIME,
    "filterDecay": TIME, "filterSustain": (0, 1), "filterRelease": TIME, "ampAttack": TIME, "ampDecay": TIME,
    "ampSustain": (0, 1), "ampRelease": TIME, "glideTime": (0, 2), "stereoWidth": (0, 1),
    "outputGain": (-60, 6), "lfo1Rate": (0.05, 20), "lfo1Depth": (0, 1), "lfo1Phase": (-180, 180),
    "mod1Amount": (-1, 1), "mod2Amount": (-1, 1), "mod3Amount": (-1, 1), "mod4Amount": (-1, 1),
}
WHOLE = {"osc1Semitone", "osc1Fine", "osc2Semitone", "osc2Fine"}
CHOICES = {
    "osc1Wave": 10, "osc2Wave": 10, "subWave": 10, "detuneMode": 2, "subMode": 2, "subOctave": 5,
    "subRouting": 2, "noiseColour": 3, "mode": 2, "driveMode": 3, "drivePosition": 2, "filterModel": 4,
    "phaseMode": 3, "stereoMode": 2, "octave": 5, "lfo1Shape": 4, "lfo1Sync": 2,
    "mod1Source": 13, "mod2Source": 13, "mod3Source": 13, "mod4Source": 13,
    "mod1Dest": 29, "mod2Dest": 29, "mod3Dest": 29, "mod4Dest": 29,
    "matrix1Curve": 2, "matrix2Curve": 2, "matrix3Curve": 2, "matrix4Curve": 2,
}
BOOLS = {"syncOsc1", "syncOsc2", "driveAutoMakeup", "legato", "filterEnabled"}

# Waves, sources, destinations and other choice indices by name.
SAW, SQUARE, PULSE, SINEPULSE, HALFSINE, RESSAW, RESTRI, RESTRAP, PWM, RESPULSE = range(10)
OFF, VELOCITY, KEY, MODWHEEL, AFTERTOUCH, LFO, DCW1ENV, DCW2ENV, FILTERENV, AMPENV, NOTERANDOM, \
    SMOOTHRANDOM, BEATPHASE = range(13)
D = dict(cutoff=1, drive=2, amp=3, osc1dcw=4, osc2dcw=5, sublevel=6, pitch=7, osc1level=8, osc2level=9,
         detune=10, detunehz=11, phase=12, subdcw=13, reso=14, filterenv=15, drift=16, lforate=17,
         lfodepth=18, output=19, noise=20, osc1pw=21, osc2pw=22, morph=23, beat=24, spread=25,
         phasemix=26, notch=27, feedback=28)
LADDER, DIODE, STATE, PHASE = range(4)
SOFT, DIODE_DRIVE, FOLD = range(3)
SINE_LFO, TRI, SQR, SAMPLEHOLD = range(4)
WHITE, PINK, BROWN = range(3)

BASE = {
    "osc1Wave": 0, "osc1DcwDepth": 0.0, "osc1DcwAttack": 0.005, "osc1DcwDecay": 0.5, "osc1DcwSustain": 0.8,
    "osc1DcwRelease": 0.3, "osc1Level": 0.0, "osc1PulseWidth": 0.5, "syncOsc1": 0, "osc2Wave": 0,
    "osc2DcwDepth": 0.0, "osc2DcwAttack": 0.005, "osc2DcwDecay": 0.5, "osc2DcwSustain": 0.8,
    "osc2DcwRelease": 0.3, "osc2Level": -60.0, "osc2Detune": 0.0, "osc2DetuneHz": 0.0, "detuneMode": 0,
    "osc2PhaseOffset": 0.0, "osc2PulseWidth": 0.5, "syncOsc2": 0, "oscDrift": 0.0, "subMode": 0,
    "subWave": 0, "subDcwDepth": 0.0, "subLevel": -90.0, "noiseLevel": -90.0, "noiseColour": 0,
    "noiseRouting": 0.0, "mode": 0, "drive": 0.0, "velToDrive": 0.0, "driveGain": 0.0, "driveAutoMakeup": 0,
    "driveMode": 0, "filterCutoff": 20000.0, "filterReso": 0.0, "filterEnvAmount": 0.0, "velToFilterEnv": 0.0,
    "filterModel": 0, "filterAttack": 0.005, "filterDecay": 0.5, "filterSustain": 0.6, "filterRelease": 0.3,
    "ampAttack": 0.005, "ampDecay": 0.1, "ampSustain": 1.0, "ampRelease": 0.2, "glideTime": 0.0, "legato": 0,
    "phaseMode": 2, "stereoMode": 1, "octave": 2, "outputGain": -6.0, "lfo1Rate": 1.0, "lfo1Depth": 0.0,
    "lfo1Shape": 0, "lfo1Sync": 0, "lfo1Phase": 0.0,
    "mod1Source": VELOCITY, "mod1Dest": D["amp"], "mod1Amount": 0.4, "matrix1Curve": 0,
    "mod2Source": 0, "mod2Dest": 0, "mod2Amount": 0.0, "matrix2Curve": 0,
    "mod3Source": 0, "mod3Dest": 0, "mod3Amount": 0.0, "matrix3Curve": 0,
    "mod4Source": 0, "mod4Dest": 0, "mod4Amount": 0.0, "matrix4Curve": 0,
}

LFO_RATE_SKEW = math.log(0.5) / math.log((math.sqrt(0.05 * 20.0) - 0.05) / (20.0 - 0.05))


def synced(division):
    """The "lfo1Rate" value whose knob position picks this tempo division (0 = 1/1 .. 9 = 1/32)."""
    n = division / 9.0
    return round(0.05 + (20.0 - 0.05) * math.exp(math.log(n) / LFO_RATE_SKEW), 4) if n > 0 else 0.05


def mods(*slots):
    """Matrix slots 2 to 4 (slot 1 keeps velocity to amp unless `slot1` is given): (source, dest, amount[, curve])."""
    out = {}
    for i, slot in enumerate(slots, start=2):
        src, dst, amount = slot[:3]
        out["mod%dSource" % i] = src
        out["mod%dDest" % i] = D[dst]
        out["mod%dAmount" % i] = amount
        out["matrix%dCurve" % i] = slot[3] if len(slot) > 3 else 0
    return out


def slot1(src, dst, amount, curve=0):
    return {"mod1Source": src, "mod1Dest": D[dst] if dst else 0, "mod1Amount": amount, "matrix1Curve": curve}


def amp(a, d, s, r):
    return {"ampAttack": a, "ampDecay": d, "ampSustain": s, "ampRelease": r}


def fenv(a, d, s, r):
    return {"filterAttack": a, "filterDecay": d, "filterSustain": s, "filterRelease": r}


def dcw1(depth, a, d, s, r):
    return {"osc1DcwDepth": depth, "osc1DcwAttack": a, "osc1DcwDecay": d, "osc1DcwSustain": s, "osc1DcwRelease": r}


def dcw2(depth, a, d, s, r):
    return {"osc2DcwDepth": depth, "osc2DcwAttack": a, "osc2DcwDecay": d, "osc2DcwSustain": s, "osc2DcwRelease": r}


def lfo(rate, depth, shape=SINE_LFO, sync=0, phase=0.0):
    return {"lfo1Rate": rate, "lfo1Depth": depth, "lfo1Shape": shape, "lfo1Sync": sync, "lfo1Phase": phase}


PRESETS = []  # (file name, changes)


def preset(file_name, *parts, **changes):
    merged = {}
    for part in parts:
        merged.update(part)
    merged.update(changes)
    PRESETS.append((file_name, merged))


# --- INIT ---------------------------------------------------------------------------
preset("init_shape.xml", dcw1(0.85, 0.005, 0.6, 0.35, 0.3), osc1Wave=SAW)
preset("init_reese.xml", dcw1(1.0, 0.005, 0.5, 1.0, 0.3), dcw2(1.0, 0.005, 0.5, 1.0, 0.3),
       osc1Level=-3.0, osc2Level=-3.0, osc2Detune=9.0, filterCutoff=6000.0)
preset("init_sub.xml", amp(0.003, 0.2, 1.0, 0.12), osc1Level=-60.0, subLevel=0.0, subOctave=1)

# --- BASS · REESE: two saw-family oscillators a few hertz or cents apart, a low-pass that moves ----
preset("reese_classic.xml", dcw1(0.85, 0.005, 0.5, 1.0, 0.3), dcw2(0.85, 0.005, 0.5, 1.0, 0.3),
       osc1Wave=SAW, osc2Wave=SAW, osc2Level=0.0, detuneMode=1, osc2DetuneHz=1.6, stereoMode=0,
       stereoWidth=0.5, subLevel=-9.0, drive=6.0, driveMode=SOFT, filterModel=LADDER, filterCutoff=380.0,
       filterReso=0.25, filterEnvAmount=14.0, **fenv(0.02, 0.9, 0.35, 0.4), **amp(0.004, 0.3, 1.0, 0.25),
       **lfo(0.22, 0.7), **mods((LFO, "cutoff", 0.22), (KEY, "beat", 0.15), (LFO, "osc2dcw", -0.25)))
preset("reese_uk_modern.xml", dcw1(1.0, 0.005, 0.5, 1.0, 0.2), dcw2(0.9, 0.005, 0.5, 1.0, 0.2),
       osc1Wave=SAW, osc2Wave=SQUARE, osc2Level=-2.0, osc2Detune=18.0, stereoMode=1, subLevel=-8.0,
       drive=9.0, driveMode=FOLD, velToDrive=0.4, driveMix=0.6, driveAutoMakeup=0, filterModel=DIODE,
       filterCutoff=320.0, filterReso=0.3, filterEnvAmount=30.0, **fenv(0.001, 0.15, 0.25, 0.2),
       **amp(0.002, 0.2, 1.0, 0.15), **mods((VELOCITY, "feedback", 0.5), (FILTERENV, "osc2dcw", -0.4)))
preset("formant_growl.xml", dcw1(0.7, 0.005, 0.5, 1.0, 0.3), osc1Wave=RESSAW, osc2Wave=SAW, osc2Level=-4.0,
       osc2Detune=10.0, osc2DcwDepth=0.8, subLevel=-10.0, drive=8.0, filterModel=PHASE, filterCutoff=700.0,
       filterReso=0.7, **amp(0.005, 0.3, 1.0, 0.2), **lfo(1.5, 1.0, TRI),
       **mods((LFO, "cutoff", 0.35), (LFO, "osc1dcw", 0.3), (LFO, "notch", -0.3)))

# --- BASS · SUB: sine and half-sine at the bottom, any edge from soft drive ----------
preset("dub_glacier.xml", dcw1(0.35, 0.002, 0.8, 0.1, 2.0), osc1Wave=HALFSINE, osc1Level=-14.0,
       subLevel=-2.0, subOctave=1, drive=8.0, driveMode=SOFT, driveAutoMakeup=1, filterModel=LADDER,
       filterCutoff=600.0, **amp(0.004, 0.5, 0.9, 2.5))
preset("eight_oh_eight.xml", osc1Wave=SAW, osc1Level=0.0, drive=6.0, filterEnabled=0,
       **fenv(0.001, 0.07, 0.0, 0.05), **amp(0.001, 1.2, 0.45, 0.6), **mods((FILTERENV, "pitch", 0.5)))
preset("dub_melodic_round.xml", dcw1(0.6, 0.005, 0.3, 0.7, 0.3), osc1Wave=SAW, subLevel=-6.0, subOctave=1,
       glideTime=0.12, legato=1, drive=4.0, filterModel=LADDER, filterCutoff=700.0, filterReso=0.15,
       **amp(0.005, 0.4, 0.85, 0.25))
preset("sub_drone.xml", osc1Wave=SAW, osc1Level=-12.0, subLevel=-2.0, subOctave=1, oscDrift=0.15,
       filterCutoff=1200.0, **amp(1.5, 1.0, 1.0, 3.0), **lfo(0.2, 0.6), **mods((LFO, "osc1level", 0.1)))

# --- BASS · MID -----------------------------------------------------------------------
preset("rave_supersaw.xml", dcw1(1.0, 0.005, 0.5, 1.0, 0.3), dcw2(1.0, 0.005, 0.5, 1.0, 0.3),
       osc2Level=-1.0, osc2Detune=22.0, osc2Semitone=12, stereoMode=0, filterModel=LADDER,
       filterCutoff=2500.0, filterEnvAmount=24.0, **fenv(0.001, 0.3, 0.2, 0.2), **amp(0.002, 0.35, 0.25, 0.25))
preset("garage_pluck.xml", dcw1(0.8, 0.001, 0.15, 0.0, 0.1), osc1Wave=SQUARE, subLevel=-8.0,
       filterModel=LADDER, filterCutoff=250.0, filterReso=0.35, filterEnvAmount=36.0, velToFilterEnv=0.4,
       **fenv(0.001, 0.18, 0.0, 0.1), **amp(0.001, 0.35, 0.0, 0.1))
preset("house_filtered_pump.xml", dcw1(0.3, 0.005, 0.5, 1.0, 0.3), osc1Wave=SAW, osc2Wave=SINEPULSE,
       osc2Level=-4.0, osc2DcwDepth=0.5, filterModel=LADDER, filterCutoff=500.0, filterReso=0.3,
       **amp(0.003, 0.3, 1.0, 0.15), **lfo(synced(3), 1.0, TRI, 1, -90.0),
       **mods((LFO, "cutoff", 0.3), (LFO, "amp", 0.3)))
preset("hoover_classic.xml", osc1Wave=PWM, osc1PulseWidth=0.4, osc2Wave=PWM, osc2PulseWidth=0.6,
       osc2Level=0.0, osc2Detune=25.0, stereoMode=0, subLevel=-10.0, glideTime=0.15, filterModel=PHASE,
       filterCutoff=900.0, filterReso=0.4, **fenv(0.001, 0.25, 0.0, 0.2), **amp(0.005, 0.4, 0.9, 0.3),
       **lfo(5.0, 1.0), **mods((LFO, "osc1pw", 0.15), (FILTERENV, "pitch", -0.08), (LFO, "osc2pw", -0.15)))

# --- BASS · MOTION: the LFO, random sources and velocity drive the tone --------------
preset("wobble_lfo.xml", dcw1(0.4, 0.005, 0.5, 1.0, 0.3), dcw2(0.4, 0.005, 0.5, 1.0, 0.3),
       osc2Wave=SQUARE, osc2Level=-2.0, osc2Detune=8.0, subLevel=-6.0, drive=6.0, filterModel=LADDER,
       filterCutoff=500.0, filterReso=0.45, **amp(0.003, 0.3, 1.0, 0.2), **lfo(synced(5), 1.0, SINE_LFO, 1),
       **mods((LFO, "cutoff", 0.45), (LFO, "osc1dcw", 0.5), (LFO, "osc2dcw", 0.5)))
preset("clockstep_glitch.xml", dcw1(0.7, 0.005, 0.5, 1.0, 0.3), osc1Wave=RESPULSE, filterModel=STATE,
       filterCutoff=1200.0, filterReso=0.4, **amp(0.002, 0.3, 1.0, 0.1), **lfo(synced(7), 1.0, SAMPLEHOLD, 1),
       **mods((LFO, "cutoff", 0.4), (LFO, "osc1dcw", 0.6), (LFO, "amp", 0.35)))
preset("chip_sid_pulse.xml", osc1Wave=PWM, osc1PulseWidth=0.15, filterEnabled=0,
       **amp(0.001, 0.1, 0.8, 0.05), **lfo(6.0, 1.0), **mods((LFO, "pitch", 0.004)))
preset("industrial_fold.xml", dcw1(0.7, 0.005, 0.5, 1.0, 0.3), osc2Wave=SINEPULSE, osc2Level=-6.0,
       osc2Semitone=12, osc2Detune=30.0, drive=10.0, driveMode=FOLD, velToDrive=0.8, driveAutoMakeup=1,
       drivePosition=1, filterModel=DIODE, filterCutoff=900.0, filterReso=0.2, **amp(0.002, 0.3, 1.0, 0.15),
       **mods((VELOCITY, "drive", 0.3)))

# --- BASS · RESONANT: high resonance, envelope and velocity accent -------------------
preset("acid_diode_squelch.xml", dcw1(1.0, 0.005, 0.5, 1.0, 0.3), filterModel=DIODE, filterCutoff=180.0,
       filterReso=0.88, filterEnvAmount=42.0, velToFilterEnv=0.6, drive=6.0, driveMode=DIODE_DRIVE,
       drivePosition=1, glideTime=0.06, legato=1, **fenv(0.001, 0.22, 0.0, 0.1), **amp(0.002, 0.4, 0.6, 0.08),
       **mods((VELOCITY, "reso", 0.1)))
preset("acid_phase_scream.xml", dcw1(0.9, 0.005, 0.3, 0.4, 0.3), osc1Wave=RESSAW, filterModel=PHASE,
       filterCutoff=400.0, filterReso=0.95, filterEnvAmount=36.0, drive=12.0, driveAutoMakeup=1,
       **fenv(0.001, 0.3, 0.1, 0.2), **amp(0.002, 0.4, 0.7, 0.1), **mods((VELOCITY, "feedback", 0.8)))

# --- LEADS ------------------------------------------------------------------------------
preset("widescreen_lead.xml", dcw1(0.9, 0.005, 0.5, 1.0, 0.3), dcw2(0.9, 0.005, 0.5, 1.0, 0.3),
       osc2Level=0.0, osc2Detune=14.0, stereoMode=0, oscDrift=0.15, glideTime=0.05, legato=1,
       filterModel=LADDER, filterCutoff=5000.0, filterReso=0.15, filterEnvAmount=12.0,
       **amp(0.01, 0.3, 1.0, 0.35), **lfo(5.2, 0.3), **mods((LFO, "pitch", 0.006)))
preset("ladder_solo.xml", dcw1(0.9, 0.005, 0.5, 1.0, 0.3), osc1Wave=SQUARE, osc2Level=-6.0, osc2Semitone=-12,
       glideTime=0.08, legato=1, drive=4.0, filterModel=LADDER, filterCutoff=1500.0, filterReso=0.45,
       filterEnvAmount=24.0, **fenv(0.005, 0.4, 0.4, 0.3), **amp(0.005, 0.3, 1.0, 0.25))
preset("sync_sweep.xml", dcw1(1.0, 0.005, 0.5, 1.0, 0.3), dcw2(1.0, 0.005, 0.5, 1.0, 0.3), osc1Level=-20.0,
       osc2Level=0.0, osc2Semitone=12, detuneMode=1, osc2DetuneHz=20.0, syncOsc2=1, filterModel=LADDER,
       filterCutoff=3000.0, filterEnvAmount=18.0, **fenv(0.005, 1.2, 0.0, 0.3), **amp(0.005, 0.3, 1.0, 0.25),
       **mods((FILTERENV, "detunehz", 1.0), (FILTERENV, "beat", 1.0), (FILTERENV, "osc2dcw", -0.5)))
preset("whistle_flute.xml", osc2Wave=SINEPULSE, osc2Level=-20.0, noiseLevel=-40.0, noiseColour=PINK,
       filterModel=STATE, filterCutoff=4000.0, **fenv(0.001, 0.15, 0.0, 0.1), **amp(0.06, 0.3, 1.0, 0.25),
       **lfo(5.0, 0.5), **mods((FILTERENV, "noise", 0.4), (LFO, "pitch", 0.004)))
preset("brass_lead.xml", dcw1(0.7, 0.12, 0.6, 0.6, 0.3), osc2Level=-9.0, osc2Detune=7.0,
       osc2DcwDepth=0.6, filterModel=LADDER, filterCutoff=700.0, filterEnvAmount=30.0,
       **fenv(0.15, 0.6, 0.5, 0.3), **amp(0.05, 0.3, 1.0, 0.25))
preset("hoover_lead_high.xml", osc1Wave=PWM, osc1PulseWidth=0.3, osc2Wave=PWM, osc2PulseWidth=0.7,
       osc2Level=0.0, osc2Detune=30.0, stereoMode=0, octave=3, glideTime=0.1, filterModel=STATE,
       filterCutoff=6000.0, filterReso=0.15, **fenv(0.001, 0.2, 0.0, 0.2), **amp(0.005, 0.3, 1.0, 0.3),
       **lfo(5.5, 1.0), **mods((LFO, "osc1pw", 0.3), (FILTERENV, "pitch", -0.06), (LFO, "osc2pw", -0.3)))
preset("pd_resonant.xml", dcw1(1.0, 0.005, 0.9, 0.3, 0.4), dcw2(0.8, 0.005, 1.2, 0.4, 0.4), osc1Wave=RESSAW,
       osc2Wave=RESTRI, osc2Level=-6.0, osc2Detune=6.0, **amp(0.005, 0.3, 1.0, 0.3), **lfo(0.3, 0.6),
       **mods((LFO, "osc1dcw", 0.2), (MODWHEEL, "morph", 1.0), (VELOCITY, "osc2dcw", 0.2)))
preset("acid_lead_303.xml", dcw1(1.0, 0.005, 0.5, 1.0, 0.3), filterModel=LADDER, filterCutoff=600.0,
       filterReso=0.8, filterEnvAmount=36.0, velToFilterEnv=0.5, glideTime=0.08, legato=1, drive=6.0,
       **fenv(0.001, 0.25, 0.1, 0.1), **amp(0.002, 0.3, 0.8, 0.1))
preset("cosmo_pd.xml", dcw1(0.45, 0.005, 0.5, 1.0, 0.5), osc1Wave=RESPULSE, osc2Wave=RESTRAP, osc2Level=-3.0,
       osc2Detune=9.0, osc2DcwDepth=0.35, oscDrift=0.35, filterModel=STATE, filterCutoff=4500.0, filterReso=0.2,
       **amp(0.08, 0.3, 1.0, 1.0), **lfo(0.15, 1.0), **mods((LFO, "osc1dcw", 0.35), (LFO, "osc2dcw", -0.3)))
preset("harmonica_pd.xml", dcw1(0.6, 0.005, 0.5, 1.0, 0.3), osc1Wave=PULSE, osc2Wave=PWM, osc2PulseWidth=0.25,
       osc2Level=-8.0, filterModel=STATE, filterCutoff=2500.0, filterReso=0.2, **amp(0.03, 0.3, 1.0, 0.2),
       **lfo(5.5, 0.6), **mods((LFO, "pitch", 0.003), (LFO, "amp", 0.15)))
preset("chip_lead.xml", osc1Wave=PWM, osc2Wave=PWM, osc2PulseWidth=0.25, osc2Level=-12.0, osc2Semitone=12,
       filterEnabled=0, **amp(0.001, 0.1, 1.0, 0.05))
preset("theremin_glide.xml", glideTime=0.3, filterCutoff=5000.0, **amp(0.12, 0.3, 1.0, 0.4),
       **lfo(5.5, 0.7), **mods((LFO, "pitch", 0.006), (SMOOTHRANDOM, "pitch", 0.002)))

# --- PLUCKS: decaying amp envelopes, DCW envelopes shorter still -----------------------
preset("tine_ep.xml", dcw2(1.0, 0.001, 0.12, 0.0, 0.1), osc2Wave=RESSAW, osc2Level=-8.0, osc2Semitone=12,
       **amp(0.002, 2.0, 0.0, 0.4), **mods((VELOCITY, "osc2dcw", 0.5)))
preset("ring_ep_metallic.xml", dcw2(0.7, 0.001, 0.3, 0.1, 0.2), mode=1, osc2Level=0.0, osc2Semitone=12,
       osc2Fine=7, osc2Wave=SAW, **amp(0.002, 1.5, 0.0, 0.4))
preset("vibraphone.xml", osc2Level=-14.0, osc2Semitone=12, **amp(0.002, 3.0, 0.0, 1.0), **lfo(4.5, 1.0),
       **mods((LFO, "amp", 0.35)))
preset("harpsichord.xml", dcw1(0.75, 0.001, 0.4, 0.3, 0.3), osc1Wave=PULSE, osc2Level=-10.0, osc2Semitone=12,
       osc2DcwDepth=0.8, filterEnabled=0, **amp(0.001, 0.9, 0.0, 0.3))
preset("marimba_wood.xml", osc2Wave=HALFSINE, osc2Level=-10.0, osc2Semitone=12, noiseLevel=-60.0,
       filterModel=STATE, filterCutoff=2000.0, filterEnvAmount=24.0, **fenv(0.001, 0.05, 0.0, 0.05),
       **amp(0.001, 0.45, 0.0, 0.15), **mods((FILTERENV, "noise", 0.6)))
preset("kalimba_pd.xml", dcw2(1.0, 0.001, 0.05, 0.0, 0.05), osc2Wave=RESTRI, osc2Level=-6.0, osc2Semitone=12,
       **amp(0.001, 0.8, 0.0, 0.2))
preset("plucked_guitar_pd.xml", dcw1(1.0, 0.001, 0.5, 0.0, 0.3), osc2Level=-6.0, osc2Detune=4.0,
       osc2DcwDepth=0.6, filterModel=LADDER, filterCutoff=1200.0, filterEnvAmount=24.0,
       **fenv(0.001, 0.4, 0.0, 0.2), **amp(0.001, 1.6, 0.0, 0.2))
preset("synth_clav.xml", dcw1(0.8, 0.005, 0.5, 1.0, 0.3), osc1Wave=PULSE, osc2Wave=PWM, osc2PulseWidth=0.2,
       osc2Level=-6.0, filterModel=STATE, filterCutoff=800.0, filterReso=0.6, filterEnvAmount=30.0,
       velToFilterEnv=0.5, **fenv(0.001, 0.12, 0.05, 0.08), **amp(0.001, 0.45, 0.2, 0.08))
preset("mallet_low.xml", dcw1(0.3, 0.005, 0.5, 1.0, 0.3), osc1Wave=HALFSINE, osc2Level=-12.0, osc2Semitone=12,
       filterModel=LADDER, filterCutoff=700.0, filterEnvAmount=18.0, **fenv(0.001, 0.08, 0.0, 0.1),
       **amp(0.008, 1.2, 0.0, 0.3))
preset("bell_cosmic.xml", dcw2(0.4, 0.001, 1.5, 0.2, 2.0), mode=1, osc2Wave=RESTRI, osc2Level=0.0,
       osc2Semitone=7, osc2Fine=35, filterModel=PHASE, filterCutoff=2000.0, filterReso=0.5,
       **amp(0.002, 4.0, 0.0, 3.0), **lfo(0.3, 1.0), **mods((LFO, "cutoff", 0.2)))

# --- TEXTURES · PADS: slow attacks and releases, drift, slow LFOs ----------------------
preset("pwm_sequencer.xml", osc1Wave=PWM, osc2Wave=PWM, osc2Level=-3.0, osc2Detune=-7.0, filterModel=LADDER,
       filterCutoff=1800.0, filterEnvAmount=18.0, **fenv(0.001, 0.25, 0.3, 0.2), **amp(0.002, 0.5, 0.5, 0.2),
       **lfo(0.8, 1.0, TRI), **mods((LFO, "osc1pw", 0.35), (LFO, "osc2pw", -0.35)))
preset("tape_warble.xml", dcw1(0.5, 0.005, 0.5, 1.0, 0.3), dcw2(0.5, 0.005, 0.5, 1.0, 0.3), osc2Level=0.0,
       osc2Detune=6.0, stereoMode=0, oscDrift=0.6, noiseLevel=-38.0, noiseColour=PINK, noiseRouting=1.0,
       filterModel=LADDER, filterCutoff=2200.0, **amp(0.4, 0.5, 1.0, 1.5), **lfo(0.7, 1.0),
       **mods((LFO, "pitch", 0.004), (SMOOTHRANDOM, "pitch", 0.003)))
preset("horror_ringmod.xml", dcw1(0.6, 0.005, 0.5, 1.0, 0.3), mode=1, osc2Wave=SQUARE, osc2Level=0.0,
       osc2Semitone=6, osc2Fine=13, filterModel=STATE, filterCutoff=1500.0, filterReso=0.5,
       **amp(0.8, 0.5, 1.0, 2.0), **lfo(0.2, 1.0), **mods((LFO, "detune", 0.5)))
preset("pure_drone.xml", dcw1(0.2, 0.005, 0.5, 1.0, 0.3), osc1Wave=HALFSINE, osc2Wave=SINEPULSE,
       osc2Level=-12.0, detuneMode=1, osc2DetuneHz=0.4, **amp(1.5, 1.0, 1.0, 3.5), **lfo(0.08, 1.0),
       **mods((LFO, "osc1dcw", 0.3)))
preset("scifi_dcw_morph.xml", dcw1(1.0, 1.5, 2.0, 0.2, 1.0), dcw2(1.0, 0.5, 3.0, 0.3, 1.0), osc1Wave=RESTRAP,
       osc2Wave=RESSAW, osc2Level=-3.0, osc2Detune=5.0, filterModel=PHASE, filterCutoff=1200.0,
       filterReso=0.3, **amp(0.6, 1.0, 1.0, 1.5), **lfo(0.15, 1.0), **mods((LFO, "morph", 0.8)))
preset("choir_pd.xml", dcw1(0.35, 0.005, 0.5, 1.0, 0.3), osc1Wave=RESPULSE, osc2Wave=SAW, osc2Level=-4.0,
       osc2Detune=10.0, osc2DcwDepth=0.2, oscDrift=0.2, stereoMode=0, filterModel=STATE, filterCutoff=1200.0,
       filterReso=0.35, **amp(0.6, 0.5, 1.0, 1.5), **lfo(4.5, 0.5), **mods((LFO, "pitch", 0.002)))
preset("wide_stereo_drone.xml", dcw1(0.5, 0.005, 0.5, 1.0, 0.3), dcw2(0.5, 0.005, 0.5, 1.0, 0.3),
       osc2Level=-10.0, detuneMode=1, osc2DetuneHz=0.7, stereoMode=0, filterModel=LADDER, filterCutoff=1400.0,
       **amp(1.2, 1.0, 1.0, 3.5))
preset("glass_crystal.xml", dcw1(0.9, 0.005, 0.5, 1.0, 0.3), osc1Wave=RESSAW, osc2Wave=RESTRI, osc2Level=-6.0,
       osc2Semitone=12, osc2DcwDepth=0.6, filterModel=STATE, filterCutoff=3000.0,
       **amp(0.02, 2.5, 0.4, 2.0), **lfo(6.0, 1.0), **mods((LFO, "osc2dcw", 0.3)))
preset("dark_atmosphere.xml", dcw1(0.3, 0.005, 0.5, 1.0, 0.3), octave=1, noiseLevel=-18.0, noiseColour=BROWN,
       filterModel=LADDER, filterCutoff=350.0, filterReso=0.3, **amp(1.5, 1.0, 1.0, 3.0), **lfo(0.1, 1.0),
       **mods((LFO, "cutoff", 0.25)))
preset("sustain_acid_pad.xml", dcw1(1.0, 0.005, 0.5, 1.0, 0.3), osc2Wave=SQUARE, osc2Level=-3.0,
       osc2Detune=8.0, stereoMode=0, osc2DcwDepth=0.8, filterModel=DIODE, filterCutoff=600.0, filterReso=0.8,
       **amp(0.5, 1.0, 1.0, 2.0), **lfo(0.12, 1.0, TRI, 0, 180.0), **mods((LFO, "cutoff", 0.3)))
preset("vapor_phase_pad.xml", dcw1(0.6, 0.005, 0.5, 1.0, 0.3), dcw2(0.6, 0.005, 0.5, 1.0, 0.3), osc2Level=0.0,
       osc2Detune=12.0, stereoMode=0, noiseLevel=-40.0, noiseColour=PINK, filterModel=PHASE,
       filterCutoff=800.0, filterReso=0.6, **amp(0.8, 1.0, 1.0, 2.5), **lfo(0.2, 1.0),
       **mods((LFO, "cutoff", 0.4)))
preset("ambient_glide.xml", dcw1(0.3, 0.005, 0.5, 1.0, 0.3), osc1Wave=HALFSINE, osc2Level=-10.0,
       osc2Semitone=12, glideTime=0.8, filterModel=LADDER, filterCutoff=1500.0, **amp(0.6, 1.0, 1.0, 2.5))
preset("dissonant_minor_pad.xml", dcw1(0.5, 0.005, 0.5, 1.0, 0.3), dcw2(0.5, 0.005, 0.5, 1.0, 0.3),
       osc2Level=-2.0, osc2Semitone=3, osc2Fine=-12, osc2Detune=8.0, stereoMode=0, oscDrift=0.4, subLevel=-14.0, filterModel=LADDER,
       filterCutoff=1100.0, **amp(0.7, 1.0, 1.0, 2.0))

# --- PERCUSSION: no sustain, pitch drops from envelopes through the matrix, noise bursts ----
preset("snare_pd.xml", osc1Level=0.0, noiseLevel=-10.0, noiseColour=WHITE, noiseRouting=0.6, drive=8.0,
       filterModel=STATE, filterCutoff=5000.0, filterReso=0.2, **dcw1(0.0, 0.001, 0.04, 0.0, 0.05),
       **amp(0.001, 0.22, 0.0, 0.1), **mods((DCW1ENV, "pitch", 0.25)))
preset("hihat_white.xml", osc1Level=-60.0, noiseLevel=0.0, noiseRouting=0.0, filterModel=STATE,
       filterCutoff=12000.0, filterReso=0.3, **amp(0.001, 0.06, 0.0, 0.04))
preset("pitched_perc.xml", dcw1(0.8, 0.001, 0.08, 0.0, 0.05), osc1Wave=RESTRI, **fenv(0.001, 0.03, 0.0, 0.05),
       **amp(0.001, 0.25, 0.0, 0.1), **mods((FILTERENV, "pitch", 0.05)))
preset("tom_drop.xml", dcw2(0.0, 0.001, 0.2, 0.0, 0.1), osc2Wave=HALFSINE, osc2Level=-8.0, noiseLevel=-50.0,
       **fenv(0.001, 0.03, 0.0, 0.05), **amp(0.001, 0.5, 0.0, 0.15),
       **mods((DCW2ENV, "pitch", 0.3), (FILTERENV, "noise", 0.6)))

# --- FX: long envelopes and the matrix move pitch, filter and noise ----------------------
preset("riser_tension.xml", dcw1(1.0, 2.0, 0.5, 1.0, 0.5), noiseLevel=-12.0, filterModel=LADDER,
       filterCutoff=150.0, filterEnvAmount=48.0, **fenv(2.0, 1.0, 1.0, 1.0), **amp(2.0, 0.5, 1.0, 1.0),
       **lfo(2.0, 1.0), **mods((FILTERENV, "pitch", 0.25), (FILTERENV, "lforate", 0.4), (LFO, "amp", 0.3)))
preset("down_sweep.xml", dcw1(1.0, 0.005, 0.5, 1.0, 0.3), filterModel=LADDER, filterCutoff=6000.0,
       **fenv(0.001, 1.8, 0.0, 0.3), **amp(0.002, 2.0, 0.0, 0.3), **mods((FILTERENV, "pitch", 0.5)))
preset("ringmod_clang.xml", dcw1(0.7, 0.005, 0.5, 1.0, 0.3), mode=1, osc1Wave=SQUARE, osc2Wave=RESTRAP,
       osc2Level=0.0, osc2Semitone=11, osc2Fine=27, drive=6.0, driveMode=FOLD, filterEnabled=0, **amp(0.001, 1.2, 0.0, 0.4))
preset("bass_impact.xml", subLevel=-4.0, subOctave=1, drive=14.0, driveMode=DIODE_DRIVE, noiseLevel=-20.0,
       noiseColour=BROWN, **fenv(0.001, 0.25, 0.0, 0.2), **amp(0.001, 1.5, 0.0, 0.5),
       **mods((FILTERENV, "pitch", 0.4), (VELOCITY, "feedback", 1.0)))
preset("wind_atmos.xml", osc1Level=-60.0, noiseLevel=0.0, noiseColour=PINK, driveGain=8.0, filterModel=STATE,
       filterCutoff=800.0, filterReso=0.6, **amp(1.0, 1.0, 1.0, 2.5), **lfo(0.15, 1.0),
       **mods((LFO, "cutoff", 0.4), (SMOOTHRANDOM, "cutoff", 0.2)))
preset("glitch_chaos.xml", dcw1(0.5, 0.005, 0.5, 1.0, 0.3), osc1Wave=RESPULSE, filterModel=DIODE,
       filterCutoff=1500.0, filterReso=0.6, **amp(0.002, 0.3, 1.0, 0.2), **lfo(12.0, 1.0, SAMPLEHOLD),
       **mods((LFO, "pitch", 0.25), (SMOOTHRANDOM, "cutoff", 0.5), (NOTERANDOM, "osc1dcw", 0.5)))
preset("laser_zap.xml", dcw1(1.0, 0.005, 0.5, 1.0, 0.3), filterModel=LADDER, filterCutoff=800.0,
       filterReso=0.7, filterEnvAmount=36.0, **fenv(0.001, 0.25, 0.0, 0.1), **amp(0.001, 0.3, 0.0, 0.05),
       **mods((FILTERENV, "pitch", 0.75)))
preset("whoosh_transition.xml", osc1Level=-60.0, noiseLevel=0.0, noiseColour=WHITE, driveGain=8.0, filterModel=STATE,
       filterCutoff=300.0, filterEnvAmount=40.0, **fenv(1.2, 1.5, 0.0, 0.8), **amp(1.0, 1.5, 0.0, 0.8))

# --- output gains, rewritten by --balance ------------------------------------------------
# BEGIN OUTPUT GAINS
OUTPUT_GAINS = {
    "init_shape.xml": -9.9,
    "init_reese.xml": -11.9,
    "init_sub.xml": -8.0,
    "reese_classic.xml": -1.5,
    "reese_uk_modern.xml": 0.1,
    "formant_growl.xml": -0.7,
    "dub_glacier.xml": 0.1,
    "eight_oh_eight.xml": -2.6,
    "dub_melodic_round.xml": -1.8,
    "sub_drone.xml": -2.9,
    "rave_supersaw.xml": -10.1,
    "garage_pluck.xml": -2.1,
    "house_filtered_pump.xml": -6.2,
    "hoover_classic.xml": -9.7,
    "wobble_lfo.xml": -1.8,
    "clockstep_glitch.xml": -4.2,
    "chip_sid_pulse.xml": -5.1,
    "industrial_fold.xml": -14.8,
    "acid_diode_squelch.xml": -0.6,
    "acid_phase_scream.xml": -6.3,
    "widescreen_lead.xml": -14.7,
    "ladder_solo.xml": -4.7,
    "sync_sweep.xml": -11.0,
    "whistle_flute.xml": -8.9,
    "brass_lead.xml": -12.0,
    "hoover_lead_high.xml": -10.9,
    "pd_resonant.xml": -11.1,
    "acid_lead_303.xml": -2.4,
    "cosmo_pd.xml": -10.1,
    "harmonica_pd.xml": -4.8,
    "chip_lead.xml": -11.0,
    "theremin_glide.xml": -10.3,
    "tine_ep.xml": -9.8,
    "ring_ep_metallic.xml": -6.9,
    "vibraphone.xml": -7.3,
    "harpsichord.xml": -6.2,
    "marimba_wood.xml": -4.7,
    "kalimba_pd.xml": -8.3,
    "plucked_guitar_pd.xml": -11.7,
    "synth_clav.xml": 1.5,
    "mallet_low.xml": -6.4,
    "bell_cosmic.xml": -6.7,
    "pwm_sequencer.xml": -9.9,
    "tape_warble.xml": -13.8,
    "horror_ringmod.xml": 0.5,
    "pure_drone.xml": -10.0,
    "scifi_dcw_morph.xml": -10.4,
    "choir_pd.xml": -5.2,
    "wide_stereo_drone.xml": -11.8,
    "glass_crystal.xml": -4.0,
    "dark_atmosphere.xml": -8.2,
    "sustain_acid_pad.xml": -6.2,
    "vapor_phase_pad.xml": -12.5,
    "ambient_glide.xml": -8.6,
    "dissonant_minor_pad.xml": -11.3,
    "snare_pd.xml": 4.5,
    "hihat_white.xml": 5.3,
    "pitched_perc.xml": -3.2,
    "tom_drop.xml": -9.1,
    "riser_tension.xml": -6.6,
    "down_sweep.xml": -9.6,
    "ringmod_clang.xml": -6.0,
    "bass_impact.xml": -11.4,
    "wind_atmos.xml": 1.8,
    "glitch_chaos.xml": -2.6,
    "laser_zap.xml": -4.0,
    "whoosh_transition.xml": 0.9,
}
# END OUTPUT GAINS


def formatted(param, value):
    if param in FLOATS:
        v = float(value)
        text = repr(round(v, 6))
        assert "e" not in text, (param, value)  # plain decimal text only
        return text if "." in text else text + ".0"
    return str(int(value))


def check(file_name, values):
    for param, value in values.items():
        if param in FLOATS:
            lo, hi = FLOATS[param]
            assert lo <= value <= hi, (file_name, param, value)
            if param in WHOLE:
                assert float(value).is_integer(), (file_name, param, value)
        elif param in CHOICES:
            assert 0 <= value < CHOICES[param] and int(value) == value, (file_name, param, value)
        elif param in BOOLS:
            assert value in (0, 1), (file_name, param, value)
        else:
            raise AssertionError((file_name, "unknown parameter", param))


OPTIONAL_DEFAULTS = {"filterEnabled": 1, "osc1Fine": 0.0, "osc2Fine": 0.0, "subOctave": 1, "osc1Semitone": 0.0,
                     "subRouting": 0, "osc2Semitone": 0.0, "drivePosition": 0, "driveMix": 1.0}


def uses(values, *destinations):
    return any(values["mod%dSource" % i] != OFF and values["mod%dDest" % i] in [D[d] for d in destinations]
               and values["mod%dAmount" % i] != 0 for i in range(1, 5))


def in_use(values):
    """Optional parameters this sound depends on: stored even at their defaults, so that the
    sound does not change with whatever an earlier preset left in them."""
    needed = set()
    if values["osc2Level"] > -60.0 or values["mode"] == 1 or uses(values, "osc2level"):
        needed |= {"osc2Semitone", "osc2Fine"}
    if values["subLevel"] > -90.0 or uses(values, "sublevel"):
        needed.add("subOctave")
    if (values["filterCutoff"] < 20000.0 or values["filterReso"] > 0.0 or values["filterEnvAmount"] != 0.0
            or values["filterModel"] == PHASE or uses(values, "cutoff", "reso", "filterenv")):
        needed.add("filterEnabled")
    if values["drive"] > 0.0 or values["driveGain"] != 0.0 or values["velToDrive"] > 0.0 or uses(values, "drive"):
        needed |= {"driveMix", "drivePosition"}
    return needed


def values_of(file_name, changes):
    values = dict(BASE)
    values.update(changes)
    for param in in_use(values):
        values.setdefault(param, OPTIONAL_DEFAULTS[param])
    if file_name in OUTPUT_GAINS:
        values["outputGain"] = OUTPUT_GAINS[file_name]
    unknown = set(values) - set(COMMON) - set(OPTIONAL)
    assert not unknown, (file_name, unknown)
    check(file_name, values)
    return values


def write(file_name, values):
    lines = ['<?xml version="1.0" encoding="UTF-8"?>', "<PARAMS>"]
    for param in COMMON + [p for p in OPTIONAL if p in values]:
        lines.append('  <PARAM id="%s" value="%s"/>' % (param, formatted(param, values[param])))
    lines.append("</PARAMS>")
    with open(os.path.join(PRESET_DIR, file_name), "w", encoding="utf-8", newline="\n") as f:
        f.write("\n".join(lines) + "\n")


KEYBOARD_NOTES = (24, 36, 48, 60, 72, 84, 96)


def render_row(path, *args):
    out = subprocess.run([RENDER_TOOL, path] + list(args), capture_output=True, text=True, check=True).stdout
    return out.strip().splitlines()[-1].split()


def measure(path):
    """Loudness at the audition note and velocity 100; the highest peak anywhere on the keyboard at full velocity."""
    row = render_row(path)
    peak = float(row[2])
    for note in KEYBOARD_NOTES:
        peak = max(peak, float(render_row(path, "--note", str(note), "--velocity", "127", "--hold", "1.0", "--tail", "0.5")[2]))
    return {"peak": peak, "loudness": float(row[4])}


def balance(target):
    gains = {}
    for file_name, _ in PRESETS:
        path = os.path.join(PRESET_DIR, file_name)
        values = values_of(file_name, dict(PRESETS)[file_name])
        m = measure(path)
        change = target - m["loudness"]
        change = min(change, -0.5 - m["peak"])  # never above full scale, at any note or velocity
        gains[file_name] = round(max(-60.0, min(6.0, values["outputGain"] + change)), 1)
        print("%-28s loudness %6.1f peak %6.1f -> output %5.1f" % (file_name, m["loudness"], m["peak"], gains[file_name]))
    return gains


def rewrite_gains(gains):
    script = os.path.abspath(__file__)
    with open(script, encoding="utf-8") as f:
        text = f.read()
    body = "".join('    "%s": %s,\n' % (k, repr(v)) for k, v in gains.items())
    text = re.sub(r"(# BEGIN OUTPUT GAINS\nOUTPUT_GAINS = \{\n).*?(\}\n# END OUTPUT GAINS)",
                  lambda m: m.group(1) + body + m.group(2), text, flags=re.S)
    with open(script, "w", encoding="utf-8") as f:
        f.write(text)


def main():
    os.makedirs(PRESET_DIR, exist_ok=True)
    names = [n for n, _ in PRESETS]
    assert len(names) == len(set(names)) == 67, len(names)
    for file_name, changes in PRESETS:
        write(file_name, values_of(file_name, changes))
    if "--balance" in sys.argv:
        target = float(sys.argv[sys.argv.index("--balance") + 1]) if len(sys.argv) > sys.argv.index("--balance") + 1 else -16.0
        gains = balance(target)
        OUTPUT_GAINS.update(gains)
        rewrite_gains(OUTPUT_GAINS)
        for file_name, changes in PRESETS:
            write(file_name, values_of(file_name, changes))


if __name__ == "__main__":
    main()

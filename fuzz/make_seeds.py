#!/usr/bin/env python3
"""Writes the fuzz targets' seed corpora (fuzz/corpus/<target>/) from the repository's own data
and small inputs made here. Run it again after the data files change; the seeds are committed."""
import os
import struct
import sys

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
CORPUS = os.path.join(ROOT, "fuzz", "corpus")
MARK = b"#~#\n"


def cp1252(text):
    return text.encode("cp1252", errors="replace")


def data_file(*path):
    with open(os.path.join(ROOT, "data", *path), encoding="utf-8") as f:
        return cp1252(f.read())


def write(target, name, content):
    folder = os.path.join(CORPUS, target)
    os.makedirs(folder, exist_ok=True)
    with open(os.path.join(folder, name), "wb") as f:
        f.write(content)


def wave(rate, bits, channels, samples, extra=b"", data_size=None):
    fmt = struct.pack("<HHIIHH", 1, channels, rate, rate * channels * bits // 8,
                      channels * bits // 8, bits)
    body = b"WAVE" + b"fmt " + struct.pack("<I", len(fmt)) + fmt + extra
    size = len(samples) if data_size is None else data_size
    body += b"data" + struct.pack("<I", size) + samples
    return b"RIFF" + struct.pack("<I", len(body)) + body


def main():
    # The settings file.
    ini = data_file("Quilar.ini").replace(b"@ZF_INI_SHARE@", b"@\\..\\share\\zentaflux")
    write("settings_fuzz", "default.ini", ini)
    write("settings_fuzz", "macros.ini",
          b"\xef\xbb\xbf[QUILAR]\r\nPGMQUILAR=@\\prog\r\nLEGADO=S\r\n[ZENTAFLUX]\r\n"
          b"DIRZENTAFLUX=@@\\som\\@\\x\r\n[TRADUTOR]\r\nDIRLETRAS=\"@\"\r\n"
          b"[SINTETIZADOR]\r\nCORTEFON3=400abc\r\nSOBRAFON3=$1F\r\nINTERPAL3=0x7fffffff\r\n"
          b"PAUSAPONTO3=-5\r\n[BAIXAVISAO]\r\nAMPLIACAO=x\r\nCORLETRA=99\r\n")
    write("settings_fuzz", "video.ini",
          b"CORFUNDO\n[VIDEO]\nTABCORES= 4,1, 2 ,3,x\nCORFUNDO=1\nCORLETRA=20\nLENTO=S\n"
          b"FONTE=DejaVu Sans Mono\nLARGURALETRA=-3\nALTURALETRA=99999999999\nCANTOTELA=NS\n"
          b"[BRAILLE]\nMODO=A\n[VIDEO]\nLATE=1\nNUL=a\x00b\n")
    # A background far beyond a colour: its attribute once overflowed a multiplication.
    write("settings_fuzz", "large_colour.ini", b"[VIDEO]\nCORFUNDO=1222222222\n")
    write("settings_fuzz", "long.ini",
          b"[TRADUTOR]\nDIRLETRAS=/" + b"p" * 600 + b"/letras\n[QUILAR]\nPGMQUILAR=" +
          "/\u042e\u0440\u0438\u0439/s\u00e3o".encode("utf-8") + b"/s\xe3o\n")

    # WAV files.
    ramp8 = bytes((i * 7) & 0xFF for i in range(2000))
    ramp16 = b"".join(struct.pack("<h", (i * 97) % 30000 - 15000) for i in range(3000))
    write("wave_file_fuzz", "mono8.wav", wave(11025, 8, 1, ramp8))
    write("wave_file_fuzz", "mono16.wav", wave(16000, 16, 1, ramp16))
    write("wave_file_fuzz", "stereo16.wav", wave(44100, 16, 2, ramp16))
    write("wave_file_fuzz", "odd_list.wav",
          wave(22050, 8, 1, ramp8[:501], extra=b"LIST" + struct.pack("<I", 5) + b"INFOa\x00"))
    write("wave_file_fuzz", "short_data.wav", wave(11025, 8, 1, ramp8[:100], data_size=100000))
    write("wave_file_fuzz", "no_data.wav", wave(11025, 8, 1, b"")[:36])
    # Its RIFF size too claims the 100000 bytes it lacks: only the real size bounds it.
    claims_more = wave(11025, 8, 1, ramp8[:100], data_size=100000)
    write("wave_file_fuzz", "claims_more.wav",
          claims_more[:4] + struct.pack("<I", 100000 + 36) + claims_more[8:])

    # Letter rules, exceptions and a text.
    rules = data_file("difones", "regras.rgr")
    exceptions = data_file("difones", "portug.exc")
    texts = [cp1252("A casa \u00e9 t\u00e3o bonita quanto a ma\u00e7\u00e3 vermelha"),
             cp1252("xilofone chuva ninho guerra quilo hoje WWW ABC tax\u00edmetro"),
             b"aaaa" * 260]
    for i, text in enumerate(texts):
        write("letter_rules_fuzz", "rules%d.txt" % i, rules + MARK + exceptions + MARK + text)
    write("letter_rules_fuzz", "small.txt",
          b"(a)=a\n(b)=b\n#(c)+=s\n(c)=k\n_(h)=\n(ss)=s\n" + MARK + b"abc=ab'c\n" + MARK +
          b"abc cab bacc hab")

    # A diphone database: index, samples, a phonetic text.
    units = [("$A", 300, 11), ("$KAZ", 500, 10), ("$NN", 200, 15), ("$OCIRC", 250, 13),
             ("$P", 220, 12)]
    index = b""
    samples = b""
    for name, length, value in units:
        index += bytes([len(name)]) + name.encode().ljust(8, b"x") + struct.pack("<HI", length,
                                                                               len(samples))
        samples += bytes([value]) * length
    write("diphone_database_fuzz", "units.txt",
          index + MARK + samples + MARK + b"[kaza][ /_A][po^][a~][s][ /_,][ka/za/kaza/zaka]")
    write("diphone_database_fuzz", "beyond.txt",
          index[:15] + struct.pack("<HI", 65535, 4000000000)[:6] + MARK + samples[:100] + MARK +
          b"[" + b"kaza/" * 30 + b"]")

    # The engine's data files and a text.
    corvatts = [data_file("corvatts", name) for name in ("portug.nrl", "portug.exc",
                                                         "portug.abr", "portug.pro")]
    diphones = b"_-_\n_-a\na-_\na-b\nb-a\nk-a\na-z\nz-a\ns-a\na-s\nr2-_\na-y\n"
    for i, text in enumerate([cp1252("O Sr. Jo\u00e3o chegou \u00e0s 10h30 de 12/03/2024."),
                              cp1252("N\u00famero 1.234.567,89 ou 3\u00aa vez? Sim!..."),
                              b"a" * 1100 + b" fim."]):
        write("engine_data_fuzz", "data%d.txt" % i, MARK.join(corvatts + [diphones, text]))

    # Texts for both voices.
    speech = [cp1252("Bom dia. Voc\u00ea tem 3 mensagens novas, de 12/03/2024!"),
              cp1252("http://www.exemplo.com.br -- 007 -5 !!!!!! (par\u00eanteses); fim:"),
              cp1252("Dr. Ant\u00f4nio, R$ 1.500,00 \u00e0 vista; 1\u00ba lugar, 2\u00aa vez."),
              b"casas " * 200,
              b"a" * 1100]
    for i, text in enumerate(speech):
        write("engine_text_fuzz", "text%d.txt" % i, bytes([0x37]) + text)
        write("family_voice_fuzz", "text%d.txt" % i, text)
    write("engine_text_fuzz", "extreme.txt", b"\xff" + speech[0])

    # Numbers and dates: 16 bytes of values, then a text.
    for i, (n32, n64, day, month) in enumerate([(0, 0, 1, 1), (1234567, 10**15 + 7, 31, 12),
                                                (-2147483648, 2**64 - 1, 0, 13),
                                                (2147483647, 1000001, 29, 2)]):
        write("numbers_dates_fuzz", "values%d.bin" % i,
              struct.pack("<iQHH", n32, n64, day, month) +
              cp1252("1\u00ba 2\u00aa 1.000.000 3,14 -7 12/03/2024 10h30"))


if __name__ == "__main__":
    sys.exit(main())

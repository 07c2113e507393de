#!/usr/bin/env python3
"""Language dictionaries of the Tarvo3-PA DTM, English (1033) and German (1031).

resources/Dictionary/DTMDictionary1033.xml and DTMDictionary1031.xml are GENERATED from this script:
edit the texts here, then run from the repository root

    python3 scripts/dictionary/generate_dictionaries.py

(an optional argument names another output folder). The lint test DictionaryLintTest checks the
result against the built model: every element text key, every unit code and every system key in
both languages.

Sections: "parameters" (standard block parameters and internal elements), "parameters_manu_spec"
(manufacturer-specific parameters, looked up first), "keys" (general texts, the targets of "$(key)"
references) and "units" ("unit_<code>" with the attribute "text").
"""
import os
import sys

EN, DE = 0, 1


def T(en, de):
    """One text in both languages."""
    return (en, de)


def Join(entries):
    """A value list "n:text|n:text" per language from (number, English, German) triples."""
    return T("|".join(f"{n}:{en}" for n, en, _ in entries), "|".join(f"{n}:{de}" for n, _, de in entries))


def Lists(*lists):
    """Alternative value lists "0:{...}1:{...}" from value lists made by Join."""
    return T("".join(f"{i}:{{{l[EN]}}}" for i, l in enumerate(lists)),
             "".join(f"{i}:{{{l[DE]}}}" for i, l in enumerate(lists)))


# ---- Units ---------------------------------------------------------------------------------------------
# The unit table's built-in texts (codes 1000..1999) and the rows the model build adds (900, 1521..1546),
# byte for byte, trailing blanks included. Unit symbols are the same in both languages; only the word
# texts of 1996..1999 are translated. 1995 stays empty: the AI block's OUT_UNIT_TEXT supplies it.
UNIT_TEXTS = {
    900: 's', 1000: 'K', 1001: '°C', 1002: '°F', 1003: '°R', 1004: 'r', 1005: '°', 1006: "'", 1007: "''",
    1008: 'gon', 1009: 'rev', 1010: 'm', 1011: 'km', 1012: 'cm', 1013: 'mm', 1014: 'µm', 1015: 'nm', 1016: 'pm',
    1017: 'Å', 1018: 'ft', 1019: 'in', 1020: 'yd', 1021: 'Mile', 1022: 'Seemeile', 1023: 'm²', 1024: 'km²',
    1025: 'cm²', 1026: 'dm²', 1027: 'mm²', 1028: 'a', 1029: 'ha', 1030: 'in²', 1031: 'ft²', 1032: 'yd²',
    1033: 'mile²', 1034: 'm³', 1035: 'dm³', 1036: 'cm³', 1037: 'mm³', 1038: 'L', 1039: 'cl', 1040: 'ml',
    1041: 'hl', 1042: 'in³', 1043: 'ft³', 1044: 'yd³', 1045: 'mile³', 1046: 'pint', 1047: 'quart',
    1048: 'gallon', 1049: 'ImpGal', 1050: 'bushel', 1051: 'bbl', 1052: 'bbl (liq) ', 1053: 'SCF', 1054: 's',
    1055: 'ks', 1056: 'ms', 1057: 'µs', 1058: 'min', 1059: 'h', 1060: 'd', 1061: 'm/s', 1062: 'mm/s',
    1063: 'm/h', 1064: 'km/h', 1065: 'knot', 1066: 'in/s', 1067: 'ft/s', 1068: 'yd/s', 1069: 'in/min',
    1070: 'ft/min', 1071: 'yd/min', 1072: 'in/h', 1073: 'ft/h', 1074: 'yd/h', 1075: 'MPH', 1076: 'm/s²',
    1077: 'Hz', 1078: 'THz', 1079: 'GHz', 1080: 'MHz', 1081: 'kHz', 1082: '1/s', 1083: '1/min', 1084: 'Rev/s',
    1085: 'RPM', 1086: 'r/s', 1087: '1/s²', 1088: 'kg', 1089: 'g', 1090: 'mg', 1091: 'Mg', 1092: 't', 1093: 'oz',
    1094: 'lb', 1095: 'STon', 1096: 'LTon', 1097: 'kg/m³', 1098: 'Mg/m³', 1099: 'kg/dm³', 1100: 'g/cm³',
    1101: 'g/m³', 1102: 't/m³', 1103: 'kg/L', 1104: 'g/ml', 1105: 'g/L', 1106: 'lb/in³', 1107: 'lb/ft³',
    1108: 'lb/gal', 1109: 'STon/yd³', 1110: 'degTwad', 1111: 'degBaum hv', 1112: 'degBaum lt', 1113: 'degAPI',
    1114: 'SGU', 1115: 'kg/m', 1116: 'mg/m', 1117: 'tex', 1118: 'kg/m²', 1119: 'kg m/s', 1120: 'N', 1121: 'MN',
    1122: 'kN', 1123: 'mN', 1124: 'µN', 1125: 'kg-m²/s', 1126: 'Nm', 1127: 'MNm', 1128: 'kNm', 1129: 'mNm',
    1130: 'Pa', 1131: 'GPa', 1132: 'MPa', 1133: 'kPa', 1134: 'mPa', 1135: 'µPa', 1136: 'hPa', 1137: 'bar',
    1138: 'mbar', 1139: 'torr', 1140: 'atm', 1141: 'psi', 1142: 'psia', 1143: 'psig', 1144: 'g/cm²',
    1145: 'kg/cm²', 1146: 'inH2O', 1147: 'inH2O (4°C)', 1148: 'inH2O (68°F)', 1149: 'mmH2O', 1150: 'mmH2O (4°C)',
    1151: 'mmH2O (68°F)', 1152: 'ftH2O', 1153: 'ftH2O (4°C)', 1154: 'ftH2O (68°F)', 1155: 'inHg',
    1156: 'inHg (0°C) ', 1157: 'mmHg', 1158: 'mmHg (0°C)', 1159: 'Pa-s', 1160: 'm²/s', 1161: 'P', 1162: 'cP',
    1163: 'St', 1164: 'cSt', 1165: 'N/m', 1166: 'mN/m', 1167: 'J', 1168: 'EJ', 1169: 'PJ', 1170: 'TJ',
    1171: 'GJ', 1172: 'MJ', 1173: 'kJ', 1174: 'mJ', 1175: 'WH', 1176: 'TWH', 1177: 'GWH', 1178: 'MWH',
    1179: 'KWH', 1180: 'cal', 1181: 'kcal', 1182: 'Mcal', 1183: 'Btu', 1184: 'decatherm', 1185: 'ft-lb',
    1186: 'W', 1187: 'TW', 1188: 'GW', 1189: 'MW', 1190: 'KW', 1191: 'mW', 1192: 'µW', 1193: 'nW', 1194: 'pW',
    1195: 'Mcal/h', 1196: 'MJ/h', 1197: 'Btu/h', 1198: 'hp', 1199: 'W/(m-K)', 1200: 'W/(m²-K)', 1201: 'm²-K/W',
    1202: 'J/K', 1203: 'kJ/K', 1204: 'J/(kg-K)', 1205: 'kJ/(kg-K)', 1206: 'J/kg', 1207: 'MJ/kg', 1208: 'kJ/kg',
    1209: 'A', 1210: 'kA', 1211: 'mA', 1212: 'µA', 1213: 'nA', 1214: 'pA', 1215: 'C', 1216: 'MC', 1217: 'kC',
    1218: 'µC', 1219: 'nC', 1220: 'pC', 1221: 'Ah', 1222: 'C/m³', 1223: 'C/mm³', 1224: 'C/cm³', 1225: 'kC/m³',
    1226: 'mC/m³', 1227: 'µC/m³', 1228: 'C/m²', 1229: 'C/mm²', 1230: 'C/cm²', 1231: 'kC/m²', 1232: 'mC/m²',
    1233: 'µC/m²', 1234: 'V/m', 1235: 'MV/m', 1236: 'KV/m', 1237: 'V/cm', 1238: 'mV/m', 1239: 'µV/m', 1240: 'V',
    1241: 'MV', 1242: 'KV', 1243: 'mV', 1244: 'µV', 1245: 'F', 1246: 'mF', 1247: 'µF', 1248: 'nF', 1249: 'pF',
    1250: 'F/m', 1251: 'µF/m', 1252: 'nF/m', 1253: 'pF/m', 1254: 'C-m', 1255: 'A/m²', 1256: 'MA/m²',
    1257: 'A/cm²', 1258: 'kA/m²', 1259: 'A/m', 1260: 'KA/m', 1261: 'A/cm', 1262: 'T', 1263: 'mT', 1264: 'µT',
    1265: 'nT', 1266: 'Wb', 1267: 'mWb', 1268: 'Wb/m', 1269: 'KWb/m', 1270: 'H', 1271: 'mH', 1272: 'µH',
    1273: 'nH', 1274: 'pH', 1275: 'H/m', 1276: 'µH/m', 1277: 'nH/m', 1278: 'Am²', 1279: 'Nm²/A', 1280: 'Wb-m',
    1281: 'Ohm', 1282: 'GOhm', 1283: 'MOhm', 1284: 'kOhm', 1285: 'mOhm', 1286: 'µOhm', 1287: 'S', 1288: 'kS',
    1289: 'mS', 1290: 'µS', 1291: 'Ohm-m', 1292: 'GOhm-m', 1293: 'MOhm-m', 1294: 'kOhm-m', 1295: 'Ohm-cm',
    1296: 'mOhm-m', 1297: 'µOhm m', 1298: 'nOhm m', 1299: 'S/m', 1300: 'MS/m', 1301: 'kS/m', 1302: 'mS/cm',
    1303: 'mS/mm', 1304: '1/H', 1305: 'sr', 1306: 'W/sr', 1307: 'W/(sr-m²)', 1308: 'W/(m²)', 1309: 'lm',
    1310: 'lm-s', 1311: 'lm-h', 1312: 'lm/m²', 1313: 'lm/W', 1314: 'lx', 1315: 'lx-s', 1316: 'cd', 1317: 'cd/m²',
    1318: 'g/s', 1319: 'g/min', 1320: 'g/h', 1321: 'g/d', 1322: 'kg/s', 1323: 'kg/min', 1324: 'kg/h',
    1325: 'kg/d', 1326: 't/s', 1327: 't/min', 1328: 't/h', 1329: 't/d', 1330: 'lb/s', 1331: 'lb/min',
    1332: 'lb/h', 1333: 'lb/d', 1334: 'STon/s', 1335: 'STon/min', 1336: 'STon/h', 1337: 'STon/d', 1338: 'LTon/s',
    1339: 'LTon/min', 1340: 'LTon/h', 1341: 'LTon/d', 1342: '%', 1343: '% sol/wt', 1344: '% sol/vol',
    1345: '% stm qual', 1346: '% plato', 1347: 'm³/s', 1348: 'm³/min', 1349: 'm³/h', 1350: 'm³/d', 1351: 'L/s',
    1352: 'L/min', 1353: 'L/h', 1354: 'L/d', 1355: 'ML/d', 1356: 'CFS', 1357: 'CFM', 1358: 'CFH', 1359: 'ft³/d',
    1360: 'SCFM', 1361: 'SCFH', 1362: 'gal/s', 1363: 'GPM', 1364: 'gal/h', 1365: 'gal/d', 1366: 'Mgal/d',
    1367: 'ImpGal/s', 1368: 'ImpGal/min', 1369: 'ImpGal/h', 1370: 'ImpGal/d', 1371: 'bbl/s', 1372: 'bbl/min',
    1373: 'bbl/h', 1374: 'bbl/d', 1375: 'W/m²', 1376: 'mW/m²', 1377: 'µW/m²', 1378: 'pW/m²', 1379: 'Pa-s/m³',
    1381: 'Pa-s/m', 1382: 'B', 1383: 'dB', 1384: 'mol', 1385: 'kmol', 1386: 'mmol', 1387: 'µmol', 1388: 'kg/mol',
    1389: 'g/mol', 1390: 'm³/mol', 1391: 'dm³/mol', 1392: 'cm³/mol', 1393: 'L/mol', 1394: 'J/mol',
    1395: 'kJ/mol', 1396: 'J/(mol-K)', 1397: 'mol/m³', 1398: 'mol/dm³', 1399: 'mol/L', 1400: 'mol/kg',
    1401: 'mmol/kg', 1402: 'Bq', 1403: 'MBq', 1404: 'kBq', 1405: 'Bq/kg', 1406: 'kBq/kg', 1407: 'MBq/kg',
    1408: 'Gy', 1409: 'mGy', 1410: 'rad', 1411: 'Sv', 1412: 'mSv', 1413: 'rem', 1414: 'C/kg', 1415: 'mC/kg',
    1416: 'R', 1417: '1/J-m³', 1418: 'e/V-m³', 1419: 'm³/C', 1420: 'V/K', 1421: 'mV/K', 1422: 'pH', 1423: 'ppm',
    1424: 'ppb', 1425: 'ppt', 1426: 'degBrix', 1427: 'degBall', 1428: 'proof/vol', 1429: 'proof/mass',
    1430: 'lb/ImpGal', 1431: 'kcal/s', 1432: 'kcal/min', 1433: 'kcal/h', 1434: 'kcal/d', 1435: 'Mcal/s',
    1436: 'Mcal/min', 1437: 'Mcal/d', 1438: 'kJ/s', 1439: 'kJ/min', 1440: 'kJ/h', 1441: 'kJ/d', 1442: 'MJ/s',
    1443: 'MJ/min', 1444: 'MJ/d', 1445: 'Btu/s', 1446: 'Btu/min', 1447: 'Btu/day', 1448: 'µgal/s',
    1449: 'mgal/s', 1450: 'kgal/s', 1451: 'Mgal/s', 1452: 'µgal/min', 1453: 'mgal/min', 1454: 'kgal/min',
    1455: 'Mgal/min', 1456: 'µgal/h', 1457: 'mgal/h', 1458: 'kgal/h', 1459: 'Mgal/h', 1460: 'µgal/d',
    1461: 'mgal/d', 1462: 'kgal/d', 1463: 'µImpGal/s', 1464: 'mImpGal/s', 1465: 'kImpGal/s', 1466: 'MImpGal/s',
    1467: 'µImpGal/min', 1468: 'mImpGal/min', 1469: 'kImpGal/min', 1470: 'MImpGal/min', 1471: 'µImpGal/h',
    1472: 'mImpGal/h', 1473: 'kImpGal/h', 1474: 'MImpGal/h', 1475: 'µImpGal/d', 1476: 'mImpGal/d',
    1477: 'kImpGal/d', 1478: 'MImpGal/d', 1479: 'µbbl/s', 1480: 'mbbl/s', 1481: 'kbbl/s', 1482: 'Mbbl/s',
    1483: 'µbbl/min', 1484: 'mbbl/min', 1485: 'kbbl/min', 1486: 'Mbbl/min', 1487: 'µbbl/h', 1488: 'mbbl/h',
    1489: 'kbbl/h', 1490: 'Mbbl/h', 1491: 'µbbl/d', 1492: 'mbbl/d', 1493: 'kbbl/d', 1494: 'Mbbl/d',
    1495: 'µm³/s', 1496: 'mm³/s', 1497: 'km³/s', 1498: 'Mm³/s', 1499: 'µm³/min ', 1500: 'mm³/min',
    1501: 'km³/min', 1502: 'Mm³/min', 1503: 'µm³/h', 1504: 'mm³/h', 1505: 'km³/h', 1506: 'Mm³/h', 1507: 'µm³/d',
    1508: 'mm³/d', 1509: 'km³/d', 1510: 'Mm³/d', 1511: 'cm³/s', 1512: 'cm³/min', 1513: 'cm³/h', 1514: 'cm³/d',
    1515: 'kcal/kg', 1516: 'Btu/lb', 1517: 'kL', 1518: 'kL/min', 1519: 'kL/h', 1520: 'kL/d', 1521: 'quintaux',
    1522: 'USquart/s', 1523: 'USquart/min', 1524: 'USquart/h', 1525: 'ImpQuart/s', 1526: 'ImpQuart/min',
    1527: 'ImpQuart/h', 1528: 'Sft3/s', 1529: 'Sft3/min', 1530: 'Sft3/h', 1531: 'Sft3/day', 1532: 'MSft3/day',
    1533: 'Sl/min', 1534: 'Sl/h', 1535: 'Sm3/min', 1536: 'Sm3/h', 1537: 'Rl/min', 1538: 'Rl/h', 1539: 'Rm3/min',
    1540: 'Rm3/h', 1541: 'Sft³', 1542: 'MSft³', 1543: 'Sl', 1544: 'Sm³', 1545: 'Rl', 1546: 'Rm³', 1551: 'S/cm',
    1552: 'µS/cm', 1553: 'mS/m', 1554: 'µS/m', 1555: 'MOHM*cm', 1556: 'kOHM*cm', 1557: 'Gew%', 1558: 'mg/l',
    1559: 'µg/l', 1560: '%Sät', 1561: 'vpm', 1562: '%vol', 1563: 'ml/min', 1564: 'mg/dm3', 1565: 'mg/l',
    1566: 'mg/m³', 1995: '', 1996: 'Not used', 1997: 'None', 1998: 'Unknown', 1999: 'Special',
}

UNIT_TEXTS_DE = {1996: "nicht benutzt", 1997: "keine", 1998: "unbekannt", 1999: "speziell"}


def UnitText(code, lang):
    if lang == DE and code in UNIT_TEXTS_DE:
        return UNIT_TEXTS_DE[code]
    return UNIT_TEXTS[code]


def UnitList(codes, extra=()):
    """A value list of unit codes with their unit texts, followed by extra (number, en, de) entries."""
    return Join([(c, UNIT_TEXTS[c], UnitText(c, DE)) for c in codes] + list(extra))


VOLUME_FLOW_LIQUID = [1347, 1348, 1349, 1350, 1351, 1352, 1353, 1354, 1511, 1512, 1513, 1518, 1519, 1356, 1357,
                      1358, 1362, 1363, 1364, 1365, 1367, 1368, 1369, 1371, 1372, 1373, 1374]
VOLUME_FLOW_GAS = [1347, 1348, 1349, 1350, 1351, 1352, 1353, 1356, 1357, 1358, 1360, 1361, 1528, 1529, 1530,
                   1531, 1532, 1533, 1534, 1535, 1536, 1537, 1538, 1539, 1540]
VOLUME_FLOW_ALL = [1347, 1348, 1349, 1350, 1351, 1352, 1353, 1354, 1511, 1512, 1513, 1518, 1519, 1356, 1357,
                   1358, 1360, 1361, 1362, 1363, 1364, 1365, 1367, 1368, 1369, 1371, 1372, 1373, 1374, 1528, 1529,
                   1530, 1531, 1532, 1533, 1534, 1535, 1536, 1537, 1538, 1539, 1540]
MASS_FLOW = [1318, 1319, 1320, 1322, 1323, 1324, 1325, 1327, 1328, 1329, 1330, 1331, 1332, 1333, 1335, 1336,
             1337, 1339, 1340, 1341]
MASS = [1088, 1089, 1092, 1093, 1094, 1095, 1096]
VOLUME = [1034, 1035, 1036, 1038, 1041, 1517, 1042, 1043, 1048, 1049, 1051, 1541, 1543, 1544, 1545, 1546]

# ---- General texts ("keys") ------------------------------------------------------------------------------
# "%1".."%3" are the arguments the caller fills in; "$(key)" refers to another key of this section.
KEYS = [
    # Data-set state of the status strip.
    ("k_saved", T("Saved", "Gespeichert")),
    ("k_online", T("Online", "Online")),
    ("k_changed", T("Changed", "Geändert")),
    ("k_mixed", T("Mixed", "Gemischt")),
    ("k_ok", T("OK", "OK")),
    ("k_empty", T("", "")),
    ("k_commErr", T("Communication error", "Kommunikationsfehler")),
    ("k_diagErr", T("Diagnosis not available", "Diagnose nicht verfügbar")),
    ("ctlStatus_stbar_panel_3", T("Diagnosis", "Diagnose")),
    ("ctlStatus_stbar_panel_4", T("Data set", "Datensatz")),
    ("key_connected", T("Connected", "Verbunden")),
    ("key_notConnected", T("Not connected", "Nicht verbunden")),
    ("key_diagnose_ok", T("Device status: OK", "Gerätestatus: OK")),
    ("key_diagnose_failure", T("Device status: diagnosis message present", "Gerätestatus: Diagnosemeldung liegt an")),
    # Measured values and block captions ("%1" is the channel text).
    ("key_volumeflow", T("Volume flow", "Volumendurchfluss")),
    ("key_massflow", T("Mass flow", "Massendurchfluss")),
    ("key_TabFbAi1", T("Analog Input 1 (%1)", "Analog Input 1 (%1)")),
    ("key_TabFbTot2", T("Totalizer 2 (%1)", "Summenzähler 2 (%1)")),
    ("key_TabFbTot3", T("Totalizer 3 (%1)", "Summenzähler 3 (%1)")),
    # Parameter controls.
    ("paramhelp_menuitem", T("Help on this parameter", "Hilfe zu diesem Parameter")),
    ("paramhelp_shortcut", T("Shift+F1", "Umschalt+F1")),
    ("command_already_active", T("The command is already being executed.", "Der Befehl wird bereits ausgeführt.")),
    ("cmderr_not_connected", T("The command cannot be executed: the DTM is not connected to the device.",
                                "Der Befehl kann nicht ausgeführt werden: Das DTM ist nicht mit dem Gerät verbunden.")),
    ("exec_this_cmd_now", T("Execute '%1' in the device now?", "'%1' jetzt im Gerät ausführen?")),
    ("paramicon_CommErr", T("Communication error", "Kommunikationsfehler")),
    ("paramicon_AnyErr", T("The device rejected the last request", "Das Gerät hat die letzte Anfrage abgewiesen")),
    ("paramicon_RangeErr", T("Value out of range", "Wert außerhalb des zulässigen Bereichs")),
    ("paramicon_InputErr", T("Invalid input", "Ungültige Eingabe")),
    ("paramicon_Needed", T("Value must be read from or written to the device", "Wert muss mit dem Gerät abgeglichen werden")),
    ("paramicon_Changed", T("Value changed, not yet written to the device", "Wert geändert, noch nicht ins Gerät geschrieben")),
    ("paramicon_Dynamic", T("Value is read cyclically", "Wert wird zyklisch gelesen")),
    ("paramicon_Optional", T("Optional parameter", "Optionaler Parameter")),
    ("paramicon_Locked", T("Higher user level required", "Höhere Benutzerrolle erforderlich")),
    ("paramicon_Initial", T("Default value", "Vorgabewert")),
    ("paramicon_Saved", T("Value from the stored data set", "Wert aus dem gespeicherten Datensatz")),
    ("paramicon_OnlineValue", T("Value read from the device", "Aus dem Gerät gelesener Wert")),
    # Messages.
    ("acknowledge_execute_action", T("Do you really want to execute '%1'?", "Soll '%1' wirklich ausgeführt werden?")),
    ("error_at_write_status", T("The command could not be sent to the device.", "Der Befehl konnte nicht an das Gerät gesendet werden.")),
    ("error_at_connect", T("The connection to the device could not be established.", "Die Verbindung zum Gerät konnte nicht aufgebaut werden.")),
    ("cannot_read_device_data", T("The device data could not be read.", "Die Gerätedaten konnten nicht gelesen werden.")),
    ("cannot_write_device_data", T("The device data could not be written.", "Die Gerätedaten konnten nicht geschrieben werden.")),
    ("cannot_start_param_upload", T("Reading the parameters from the device could not be started.",
                                     "Das Lesen der Parameter aus dem Gerät konnte nicht gestartet werden.")),
    ("error_help_file_not_found", T("The help file could not be found.", "Die Hilfedatei wurde nicht gefunden.")),
    ("devtype_not_supported", T("The device type is not supported (manufacturer ID %1, device type %2, sub-type %3).",
                                 "Der Gerätetyp wird nicht unterstützt (Hersteller-ID %1, Gerätetyp %2, Untertyp %3).")),
    ("devicetype_not_supported", T("The connected device (manufacturer ID %1, device ID %2) is not supported. ",
                                    "Das angeschlossene Gerät (Hersteller-ID %1, Geräte-ID %2) wird nicht unterstützt. ")),
    ("devicetype_expected", T("Expected: manufacturer ID %1, device type %2.", "Erwartet: Hersteller-ID %1, Gerätetyp %2.")),
    ("unable_to_start_method", T("Another device method is running. Finish it before starting a new one.",
                                  "Es läuft bereits eine andere Gerätefunktion. Beenden Sie diese, bevor Sie eine neue starten.")),
    ("err_cant_terminate_method_in_process", T("The method is still running and cannot be closed now. Cancel it first.",
                                                "Die Funktion läuft noch und kann jetzt nicht geschlossen werden. Brechen Sie sie zuerst ab.")),
    ("error_user_level_too_low", T("Your user level does not permit this function.", "Ihre Benutzerrolle erlaubt diese Funktion nicht.")),
    ("error_user_level_too_low_or_connected", T("This function needs a higher user level and must be used offline (disconnect from the device first).",
                                                 "Diese Funktion erfordert eine höhere Benutzerrolle und ist nur offline möglich (zuerst die Verbindung zum Gerät trennen).")),
    ("MsgStrResetAddrInDTM", T("Should the DTM also use the default bus address 126 after the reset?",
                               "Soll das DTM nach dem Zurücksetzen ebenfalls die Standard-Busadresse 126 verwenden?")),
    ("MsgTitleResetAddrInDTM", T("Reset bus address", "Busadresse zurücksetzen")),
    ("txt_warning_max_two_controls", T("At most two values can be displayed at the same time.",
                                       "Es können höchstens zwei Werte gleichzeitig angezeigt werden.")),
    # Buttons, methods and their states.
    ("help_button_text", T("Help", "Hilfe")),
    ("button_Ok", T("OK", "OK")),
    ("button_Cancel", T("Cancel", "Abbrechen")),
    ("button_TR_clear", T("Clear", "Löschen")),
    ("lbl_progbar", T("Progress", "Fortschritt")),
    ("method_analysis", T("Device analysis", "Geräteanalyse")),
    ("method_analysis_tooltip", T("Reads all device data and writes an analysis report.",
                                  "Liest alle Gerätedaten und schreibt einen Analysebericht.")),
    ("method_save_load_data_sets", T("Save and load data sets", "Datensätze speichern und laden")),
    ("method_icon_tooltip_state_0", T("Ready", "Bereit")),
    ("method_icon_tooltip_state_not_0", T("Method running", "Funktion läuft")),
    ("txt_analysis_state_0", T("Press OK to start the device analysis.", "Mit OK starten Sie die Geräteanalyse.")),
    ("txt_analysis_state_1", T("The device analysis reads all parameters from the device. Press OK to continue.",
                               "Die Geräteanalyse liest alle Parameter aus dem Gerät. Mit OK fortfahren.")),
    ("txt_analysis_state_2", T("The analysis report will be written to:", "Der Analysebericht wird geschrieben nach:")),
    ("txt_analysis_state_3", T("Writing the analysis report...", "Der Analysebericht wird geschrieben ...")),
    ("txt_analysis_state_4", T("The device analysis failed.", "Die Geräteanalyse ist fehlgeschlagen.")),
    ("txt_analysis_state_5", T("The device analysis is complete.", "Die Geräteanalyse ist abgeschlossen.")),
    ("txt_data_set_0", T("Press OK to save or load a data set.", "Mit OK können Sie einen Datensatz speichern oder laden.")),
    ("txt_data_set_1", T("Choose whether to save or to load a data set, then press OK.",
                         "Wählen Sie, ob ein Datensatz gespeichert oder geladen werden soll, und bestätigen Sie mit OK.")),
    ("txt_data_set_2", T("A data set can be loaded only while no other function is running.",
                         "Ein Datensatz kann nur geladen werden, solange keine andere Funktion läuft.")),
    ("txt_data_set_3", T("Select the data set file to load, then press OK.", "Wählen Sie die zu ladende Datensatzdatei und bestätigen Sie mit OK.")),
    ("txt_data_set_4", T("Loading overwrites the current parameter values. Press OK to load the data set.",
                         "Beim Laden werden die aktuellen Parameterwerte überschrieben. Mit OK laden Sie den Datensatz.")),
    ("txt_data_set_5", T("The data set has been loaded.", "Der Datensatz wurde geladen.")),
    ("txt_data_set_6", T("Enter the name of the data set file, then press OK.", "Geben Sie den Namen der Datensatzdatei ein und bestätigen Sie mit OK.")),
    ("txt_data_set_7", T("The data set has been saved.", "Der Datensatz wurde gespeichert.")),
    ("txt_data_set_load", T("Load data set", "Datensatz laden")),
    ("txt_data_set_save", T("Save data set", "Datensatz speichern")),
    # Transaction monitor.
    ("chkDisplayAll", T("Show all", "Alle anzeigen")),
    ("chkDisplayAbort", T("Aborts", "Abbrüche")),
    ("chkDisplayComErr", T("Communication errors", "Kommunikationsfehler")),
    ("chkDisplayConnectResponse", T("Connect responses", "Verbindungsantworten")),
    ("chkDisplayDisconnectResponse", T("Disconnect responses", "Trennungsantworten")),
    ("chkDisplayReadResponse", T("Read responses", "Leseantworten")),
    ("chkDisplayWriteResponse", T("Write responses", "Schreibantworten")),
    # Navigation view panes.
    ("ctlNavigation_DevInfo_Title", T("Device", "Gerät")),
    ("ctlNavigation_DevInfo_TagLabel", T("Tag:", "Messstelle:")),
    ("ctlNavigation_DevInfo_SerialNoLabel", T("Serial no.:", "Seriennr.:")),
    ("ctlNavigation_DevPar_Title", T("Device parameters", "Geräteparameter")),
    ("ctlNavigation_DTMInfo_DataStateLabel", T("Data set:", "Datensatz:")),
    ("ctlNavigation_DTMInfo_CyclicRefreshLabel", T("Cyclic refresh", "Zyklisch aktualisieren")),
    ("ctlNavigation_DTMInfo_CycleIntervalLabel", T("Interval:", "Intervall:")),
    ("ctlNavigation_DTMInfo_ConnectStateLabel", T("Connected", "Verbunden")),
    ("ctlNavigation_DTMInfo_DisconnectStateLabel", T("Not connected", "Nicht verbunden")),
    ("companyURL", T("https://www.vorelt.example", "https://www.vorelt.example")),
    # Block view tabs: the profile ident number offers one totalizer, the manufacturer's both.
    ("ctlProfilViewDyn_TabStrip_Profil", T("ctlProfilPhysicalBlock,ctlProfilTBFlowVarAr,ctlProfilFunctionBlockAI1,ctlProfilFunctionBlockTOT2",
                                            "ctlProfilPhysicalBlock,ctlProfilTBFlowVarAr,ctlProfilFunctionBlockAI1,ctlProfilFunctionBlockTOT2")),
    ("ctlProfilViewDyn_TabStrip_Manu", T("ctlProfilPhysicalBlock,ctlProfilTBFlowVarAr,ctlProfilFunctionBlockAI1,ctlProfilFunctionBlockTOT2,ctlProfilFunctionBlockTOT3",
                                          "ctlProfilPhysicalBlock,ctlProfilTBFlowVarAr,ctlProfilFunctionBlockAI1,ctlProfilFunctionBlockTOT2,ctlProfilFunctionBlockTOT3")),
    ("ctlProfilViewDyn_ctlProfilPhysicalBlock", T("Physical block", "Physical Block")),
    ("ctlProfilViewDyn_ctlProfilTBFlowVarAr", T("Transducer block", "Transducer Block")),
    ("ctlProfilViewDyn_ctlProfilFunctionBlockAI1", T("Analog Input 1 (%1)", "Analog Input 1 (%1)")),
    ("ctlProfilViewDyn_ctlProfilFunctionBlockTOT2", T("Totalizer 2 (%1)", "Summenzähler 2 (%1)")),
    ("ctlProfilViewDyn_ctlProfilFunctionBlockTOT3", T("Totalizer 3 (%1)", "Summenzähler 3 (%1)")),
    # Navigation tree captions; the AI nodes append the channel text ("$(func_AI)$(key_volumeflow)").
    ("func_offline", T("Offline parameterisation", "Offline-Parametrierung")),
    ("func_ident", T("Identification", "Identifikation")),
    ("func_input", T("Input", "Eingang")),
    ("func_input_ctrl_par", T("Fluid and operating data", "Messstoff- und Betriebsdaten")),
    ("func_input_limits", T("Measuring range and limits", "Messbereich und Grenzwerte")),
    ("func_inoutputs", T("Function blocks", "Funktionsblöcke")),
    ("func_AI", T("AI 1: ", "AI 1: ")),
    ("func_TOT2", T("Totalizer 2", "Summenzähler 2")),
    ("func_TOT3", T("Totalizer 3", "Summenzähler 3")),
    ("func_funcAI_valproc", T("Value processing", "Messwertverarbeitung")),
    ("func_funcTOT_valproc", T("Totalizing", "Summierung")),
    ("func_func_limits", T("Limits", "Grenzwerte")),
    ("func_func_batch", T("Batch information", "Batch-Informationen")),
    ("func_online", T("Online parameterisation", "Online-Parametrierung")),
    ("func_reset", T("Reset and restart", "Rücksetzen und Neustart")),
    ("func_simulation", T("Simulation", "Simulation")),
    ("func_measure", T("Measured values", "Messwerte")),
    ("func_measured_values", T("Process values", "Prozesswerte")),
    ("func_sensor_outputs", T("Sensor values", "Sensorwerte")),
    ("func_funcblock_outputs", T("Function block outputs", "Ausgänge der Funktionsblöcke")),
    ("func_func_overview", T("Overview", "Übersicht")),
    ("func_trend", T("Trend", "Trend")),
    ("func_alarm", T("Alarms", "Alarme")),
    ("func_func_alarmsum", T("Alarm summary", "Alarmübersicht")),
    ("func_func_alarmlimits", T("Alarm limits", "Alarmgrenzen")),
    ("func_diagnosis", T("Diagnosis", "Diagnose")),
    ("func_diag_overview", T("Device status", "Gerätestatus")),
    ("func_diag_blockinfo", T("Block information", "Blockinformationen")),
    ("func_add_functions", T("Additional functions", "Zusatzfunktionen")),
    ("func_address", T("Bus address", "Busadresse")),
    # Texts shared by value lists.
    ("txt_not_specified", T("Not specified", "Nicht angegeben")),
    ("txt_free_text", T("Other (see free text)", "Sonstige (siehe Freitext)")),
    ("txt_no_bit", T("None", "Keine")),
]

# DPV1 Error_Code_1 texts: the default command error list of every element refers to them.
DPV1_ERRORS = [
    (160, "Read error", "Lesefehler"),
    (161, "Write error", "Schreibfehler"),
    (162, "Module failure", "Modulfehler"),
    (168, "Version conflict", "Versionskonflikt"),
    (169, "Feature not supported", "Funktion nicht unterstützt"),
    (176, "Invalid index", "Ungültiger Index"),
    (177, "Write length error", "Falsche Schreiblänge"),
    (178, "Invalid slot", "Ungültiger Slot"),
    (179, "Type conflict", "Typkonflikt"),
    (180, "Invalid area", "Ungültiger Bereich"),
    (181, "State conflict (check the block mode)", "Zustandskonflikt (Betriebsart des Blocks prüfen)"),
    (182, "Access denied (check write locking)", "Zugriff verweigert (Schreibschutz prüfen)"),
    (183, "Invalid range (value outside the permitted range)", "Ungültiger Bereich (Wert außerhalb des zulässigen Bereichs)"),
    (184, "Invalid parameter", "Ungültiger Parameter"),
    (185, "Invalid type", "Ungültiger Typ"),
    (192, "Read constraint conflict", "Lesezugriff derzeit nicht möglich"),
    (193, "Write constraint conflict", "Schreibzugriff derzeit nicht möglich"),
    (194, "Resource busy", "Gerät ausgelastet"),
    (195, "Resource unavailable", "Ressource nicht verfügbar"),
]
KEYS += [(f"dpv1err_{code}", T(en, de)) for code, en, de in DPV1_ERRORS]
DEFAULT_CMD_ERR_LIST = "|".join(f"{code}:$(dpv1err_{code})" for code, _, _ in DPV1_ERRORS)

# ---- Parameters ------------------------------------------------------------------------------------------
STD, MANU = "parameters", "parameters_manu_spec"
ENTRIES = {STD: [], MANU: []}


def P(key, label, desc, help=None, valueList=None, valueLists=None, section=STD, cmdErrList=None):
    """One parameter entry; the help text defaults to the description.

    Every entry carries a cmdErrList, empty unless given: the loader keeps an element's list when the attribute
    is missing, so without it the error texts of the previous language would survive a language switch; an
    empty list makes the element take the default list of "~/Tag" in the new language."""
    ENTRIES[section].append(dict(key=key, label=label, description=desc, help=help or desc, valueList=valueList,
                                 valueLists=valueLists, cmdErrList=cmdErrList or T("", "")))


# Value lists shared by the blocks.
MODES = [(8, "Auto", "Auto (Automatik)"), (16, "Man", "Man (Hand)"), (32, "LO (local override)", "LO (lokaler Eingriff)"),
         (128, "O/S", "O/S (außer Betrieb)")]
MODE_BITS = [(3, "Auto", "Auto (Automatik)"), (4, "Man", "Man (Hand)"), (7, "O/S", "O/S (außer Betrieb)")]
ALARM_SUM_BITS = [("none", "No alarm", "Kein Alarm"), (0, "Discrete alarm", "Binäralarm"),
                  (1, "HI_HI alarm", "HI_HI-Alarm"), (2, "HI alarm", "HI-Alarm"), (3, "LO_LO alarm", "LO_LO-Alarm"),
                  (4, "LO alarm", "LO-Alarm"), (7, "Update event", "Änderungsereignis")]
ALARM_STATES = [(0, "No alarm", "Kein Alarm"), (1, "Clear, reported", "Gegangen, gemeldet"),
                (2, "Clear, not reported", "Gegangen, nicht gemeldet"), (3, "Active, reported", "Aktiv, gemeldet"),
                (4, "Active, not reported", "Aktiv, nicht gemeldet")]
# Quality and sub-status of the PA status byte (bits 2..7), as the masked status members hold them.
QUALITIES = [
    (0, "BAD - non specific", "BAD - nicht spezifiziert"),
    (1, "BAD - configuration error", "BAD - Konfigurationsfehler"),
    (2, "BAD - not connected", "BAD - nicht angeschlossen"),
    (3, "BAD - device failure", "BAD - Gerätefehler"),
    (4, "BAD - sensor failure", "BAD - Sensorfehler"),
    (5, "BAD - no communication (last usable value)", "BAD - keine Kommunikation (letzter gültiger Wert)"),
    (6, "BAD - no communication (no usable value)", "BAD - keine Kommunikation (kein gültiger Wert)"),
    (7, "BAD - out of service", "BAD - außer Betrieb"),
    (16, "UNCERTAIN - non specific", "UNCERTAIN - nicht spezifiziert"),
    (17, "UNCERTAIN - last usable value", "UNCERTAIN - letzter gültiger Wert"),
    (18, "UNCERTAIN - substitute value", "UNCERTAIN - Ersatzwert"),
    (19, "UNCERTAIN - initial value", "UNCERTAIN - Startwert"),
    (20, "UNCERTAIN - sensor conversion not accurate", "UNCERTAIN - Sensorwert ungenau"),
    (21, "UNCERTAIN - engineering unit range violation", "UNCERTAIN - Messbereich überschritten"),
    (22, "UNCERTAIN - sub-normal", "UNCERTAIN - unterhalb Normalbetrieb"),
    (23, "UNCERTAIN - configuration error", "UNCERTAIN - Konfigurationsfehler"),
    (24, "UNCERTAIN - simulated value", "UNCERTAIN - simulierter Wert"),
    (25, "UNCERTAIN - sensor calibration", "UNCERTAIN - Sensorkalibrierung"),
    (32, "GOOD - ok", "GOOD - ok"),
    (33, "GOOD - update event", "GOOD - Änderungsereignis"),
    (34, "GOOD - active advisory alarm", "GOOD - Warnung aktiv"),
    (35, "GOOD - active critical alarm", "GOOD - Alarm aktiv"),
    (36, "GOOD - unacknowledged update event", "GOOD - unquittiertes Änderungsereignis"),
    (37, "GOOD - unacknowledged advisory alarm", "GOOD - unquittierte Warnung"),
    (38, "GOOD - unacknowledged critical alarm", "GOOD - unquittierter Alarm"),
    (40, "GOOD - initiate fail safe", "GOOD - Fehlerverhalten auslösen"),
    (41, "GOOD - maintenance required", "GOOD - Wartung erforderlich"),
]
LIMITS = [(0, "Not limited", "Nicht begrenzt"), (1, "Low limited", "Untere Grenze"), (2, "High limited", "Obere Grenze"),
          (3, "Constant", "Konstant")]
# The whole status byte: quality and sub-status times four plus the limit bits.
STATUS_BYTES = [(q * 4 + l, f"{qen}" + (f", {len_.lower()}" if l else ""), f"{qde}" + (f", {lde.lower()}" if l else ""))
                for q, qen, qde in QUALITIES for l, len_, lde in LIMITS]
CHANNELS = [(273, "$(key_volumeflow)", "$(key_volumeflow)"), (277, "$(key_massflow)", "$(key_massflow)")]

# Block kinds: (prefix, English name, German name).
PB = ("PHYS/", "physical block", "Physical Block")
TB = ("TRANS/i/FlowVarAr/", "transducer block", "Transducer Block")
AI = ("FUNC/i/AI/", "AI block", "AI-Block")
TOT = ("FUNC/i/TOT/", "totalizer block", "Summenzählerblock")


def Common(block, modes, permitted, parentClasses, classes):
    """The standard parameters that every PA profile 3.0 block carries."""
    p, en, de = block
    P(p + "BLK_OBJ/", T("Block object", "Blockobjekt"),
      T(f"Structure of the {en}: block type, class, profile and parameter count.",
        f"Struktur des {de}s: Blocktyp, Klasse, Profil und Parameteranzahl."))
    P(p + "BLK_OBJ/Reserved", T("Reserved", "Reserviert"), T("Reserved byte.", "Reserviertes Byte."))
    P(p + "BLK_OBJ/Block_Object", T("Block type", "Blocktyp"),
      T("Kind of block (physical, function or transducer block).", "Art des Blocks (Physical, Function oder Transducer Block)."),
      valueList=Join([(1, "Physical block", "Physical Block"), (2, "Function block", "Function Block"),
                      (3, "Transducer block", "Transducer Block")]))
    P(p + "BLK_OBJ/Parent_Class", T("Parent class", "Oberklasse"),
      T("Profile class of the block.", "Profilklasse des Blocks."), valueList=Join(parentClasses))
    P(p + "BLK_OBJ/Class", T("Class", "Klasse"), T("Profile sub-class of the block.", "Profil-Unterklasse des Blocks."),
      valueList=Join(classes))
    P(p + "BLK_OBJ/DD_Reference", T("DD reference", "DD-Referenz"),
      T("Reference to the device description of the block.", "Verweis auf die Gerätebeschreibung des Blocks."))
    P(p + "BLK_OBJ/DD_Revision", T("DD revision", "DD-Revision"),
      T("Revision of the device description of the block.", "Revision der Gerätebeschreibung des Blocks."))
    P(p + "BLK_OBJ/Profile", T("Profile", "Profil"), T("Profile the block conforms to.", "Profil, dem der Block entspricht."),
      valueList=Join([(16386, "PROFIBUS PA (0x4002)", "PROFIBUS PA (0x4002)")]))
    P(p + "BLK_OBJ/Profile_Revision", T("Profile revision", "Profilrevision"),
      T("Revision of the PA profile the block conforms to.", "Revision des PA-Profils, dem der Block entspricht."),
      valueList=Join([(768, "3.00", "3.00"), (769, "3.01", "3.01"), (770, "3.02", "3.02")]))
    P(p + "BLK_OBJ/Execution_Time", T("Execution time", "Ausführungszeit"),
      T("Execution time of the block in units of 1/32 ms.", "Ausführungszeit des Blocks in Einheiten von 1/32 ms."))
    P(p + "BLK_OBJ/Number_of_Parameters", T("Number of parameters", "Anzahl der Parameter"),
      T("Number of parameters of the block.", "Anzahl der Parameter des Blocks."))
    P(p + "BLK_OBJ/Address_of_View_1", T("Address of view 1", "Adresse View 1"),
      T("Slot and index of the block's view object 1.", "Slot und Index des View-Objekts 1 des Blocks."))
    P(p + "BLK_OBJ/Number_of_Views", T("Number of views", "Anzahl der Views"),
      T("Number of view objects of the block.", "Anzahl der View-Objekte des Blocks."))
    P(p + "ST_REV", T("Static revision", "Statische Revision"),
      T("Counter that the device increments whenever a static parameter of the block changes.",
        "Zähler, den das Gerät bei jeder Änderung eines statischen Parameters des Blocks erhöht."),
      T("The static revision lets a control system detect that the configuration of the block was changed, "
        "for example locally or by another engineering tool.",
        "An der statischen Revision erkennt ein Leitsystem, dass die Konfiguration des Blocks geändert wurde, "
        "zum Beispiel vor Ort oder durch ein anderes Engineering-Werkzeug."))
    P(p + "TAG_DESC", T("Tag description", "Blockbezeichnung"),
      T(f"User-defined description of the {en} (up to 32 characters).",
        f"Frei wählbare Bezeichnung des {de}s (bis zu 32 Zeichen)."),
      T("Enter a unique text that identifies the block in the plant, for example the measuring point tag.",
        "Geben Sie einen eindeutigen Text ein, der den Block in der Anlage kennzeichnet, zum Beispiel die Messstellenbezeichnung."))
    P(p + "STRATEGY", T("Strategy", "Strategie"),
      T("User-defined number for grouping blocks.", "Frei wählbare Nummer zum Gruppieren von Blöcken."),
      T("Blocks with the same strategy number belong together; the device does not evaluate the value.",
        "Blöcke mit derselben Strategienummer gehören zusammen; das Gerät wertet den Wert nicht aus."))
    P(p + "ALERT_KEY", T("Alert key", "Alarmschlüssel"),
      T("Identification number of the plant unit, sent with alarm messages.",
        "Kennnummer der Anlageneinheit, die mit Alarmmeldungen übertragen wird."),
      T("The control system can use the alert key to sort and filter the alarms of the block (0 to 255).",
        "Das Leitsystem kann Alarme des Blocks anhand des Alarmschlüssels sortieren und filtern (0 bis 255)."))
    P(p + "TARGET_MODE", T("Target mode", "Soll-Betriebsart"),
      T(f"Operating mode requested for the {en}.", f"Angeforderte Betriebsart des {de}s."),
      T("Auto: the block works normally. Man: the output can be set by hand. O/S: the block is out of service "
        "and its output has the status BAD.",
        "Auto: Der Block arbeitet normal. Man: Der Ausgang kann von Hand vorgegeben werden. O/S: Der Block ist "
        "außer Betrieb, sein Ausgang hat den Status BAD."), valueList=Join(modes))
    P(p + "MODE_BLK/", T("Block mode", "Betriebsart"),
      T("Actual, permitted and normal operating mode of the block.", "Ist-, zulässige und normale Betriebsart des Blocks."))
    P(p + "MODE_BLK/Actual", T("Actual mode", "Ist-Betriebsart"),
      T("Operating mode the block is currently in.", "Betriebsart, in der sich der Block gerade befindet."),
      valueList=Join(MODES))
    P(p + "MODE_BLK/Permitted", T("Permitted modes", "Zulässige Betriebsarten"),
      T("Operating modes the block supports.", "Betriebsarten, die der Block unterstützt."),
      valueList=Join([("none", "No mode", "Keine Betriebsart")] + permitted))
    P(p + "MODE_BLK/Normal", T("Normal mode", "Normale Betriebsart"),
      T("Operating mode of the block in normal operation.", "Betriebsart des Blocks im Normalbetrieb."),
      valueList=Join(MODES))
    P(p + "ALARM_SUM/", T("Alarm summary", "Alarmübersicht"),
      T("Current, unacknowledged, unreported and disabled alarms of the block.",
        "Aktuelle, unquittierte, nicht gemeldete und gesperrte Alarme des Blocks."))
    for member, en_, de_, den, dde in [
        ("Current", "Current alarms", "Aktuelle Alarme", "Alarms that are active now.", "Zurzeit aktive Alarme."),
        ("Unacknowledged", "Unacknowledged alarms", "Unquittierte Alarme", "Alarms not yet acknowledged.",
         "Noch nicht quittierte Alarme."),
        ("Unreported", "Unreported alarms", "Nicht gemeldete Alarme", "Alarms not yet reported to the master.",
         "Noch nicht an den Master gemeldete Alarme."),
        ("Disabled", "Disabled alarms", "Gesperrte Alarme", "Alarms that are switched off.", "Abgeschaltete Alarme.")]:
        P(p + "ALARM_SUM/" + member, T(en_, de_), T(den, dde), valueList=Join(ALARM_SUM_BITS))


def Batch(block):
    p, en, de = block
    P(p + "BATCH/", T("Batch information", "Batch-Informationen"),
      T("Batch identification for batch applications (IEC 61512).", "Batch-Kennung für Chargenanwendungen (IEC 61512)."),
      T("The batch information is only stored by the device; it does not affect the measurement.",
        "Die Batch-Informationen werden vom Gerät nur gespeichert; sie beeinflussen die Messung nicht."))
    P(p + "BATCH/BATCH_ID", T("Batch ID", "Batch-ID"), T("Identification of the current batch.", "Kennung der aktuellen Charge."))
    P(p + "BATCH/RUP", T("Recipe unit procedure", "Rezept-Teilprozedur"),
      T("Number of the recipe unit procedure.", "Nummer der Rezept-Teilprozedur."))
    P(p + "BATCH/OPERATION", T("Operation", "Operation"), T("Number of the recipe operation.", "Nummer der Rezept-Operation."))
    P(p + "BATCH/PHASE", T("Phase", "Phase"), T("Number of the recipe phase.", "Nummer der Rezept-Phase."))


def Limits(block, quantity_en, quantity_de, value_en, value_de):
    """Alarm hysteresis, the four limits and the four alarm records of an AI or totalizer block."""
    p, en, de = block
    P(p + "ALARM_HYS", T("Alarm hysteresis", "Alarmhysterese"),
      T(f"Hysteresis of the limit alarms, in the unit of the {value_en}.",
        f"Hysterese der Grenzwertalarme, in der Einheit des {value_de}s."),
      T("An alarm is cleared only when the value has moved back past the limit by at least the hysteresis; this "
        "prevents alarms from chattering around a limit.",
        "Ein Alarm geht erst, wenn der Wert den Grenzwert um mindestens die Hysterese wieder unterschritten bzw. "
        "überschritten hat; so flattern Alarme nicht um einen Grenzwert."))
    for name, en_, de_, ken, kde, cen, cde in [
            ("HI_HI_LIM", "Upper alarm limit", "Oberer Alarmgrenzwert", "upper alarm (HI_HI)", "den oberen Alarm (HI_HI)", "rises above", "Überschreitet"),
            ("HI_LIM", "Upper warning limit", "Oberer Warngrenzwert", "upper warning (HI)", "die obere Warnung (HI)", "rises above", "Überschreitet"),
            ("LO_LIM", "Lower warning limit", "Unterer Warngrenzwert", "lower warning (LO)", "die untere Warnung (LO)", "falls below", "Unterschreitet"),
            ("LO_LO_LIM", "Lower alarm limit", "Unterer Alarmgrenzwert", "lower alarm (LO_LO)", "den unteren Alarm (LO_LO)", "falls below", "Unterschreitet")]:
        P(p + name, T(en_, de_), T(f"Limit of the {value_en} for the {ken}.", f"Grenzwert des {value_de}s für {kde}."),
          T(f"When the {value_en} {cen} this limit, the block raises the {ken}; the hysteresis applies when the value returns.",
            f"{cde} der {value_de} diesen Grenzwert, meldet der Block {kde}; beim Zurückgehen gilt die Hysterese."))
    for name, en_, de_ in [("HI_HI_ALM", "Upper alarm", "Oberer Alarm"), ("HI_ALM", "Upper warning", "Obere Warnung"),
                           ("LO_ALM", "Lower warning", "Untere Warnung"), ("LO_LO_ALM", "Lower alarm", "Unterer Alarm")]:
        P(p + name + "/", T(en_, de_), T(f"State of the {en_.lower()} of the {quantity_en}.", f"Meldezustand „{de_}“ des {quantity_de}s."))
        P(p + name + "/Unacknowledged", T("Unacknowledged", "Unquittiert"),
          T("1 while the alarm has not been acknowledged.", "1, solange der Alarm nicht quittiert ist."))
        P(p + name + "/AlarmState", T("Alarm state", "Alarmzustand"), T("State of the alarm.", "Zustand des Alarms."),
          valueList=Join(ALARM_STATES))
        P(p + name + "/TimeStamp", T("Time stamp", "Zeitstempel"),
          T("Time at which the alarm state last changed.", "Zeitpunkt der letzten Änderung des Alarmzustands."))
        P(p + name + "/Subcode", T("Subcode", "Subcode"), T("Cause of the alarm.", "Ursache des Alarms."))
        P(p + name + "/Value", T("Alarm value", "Alarmwert"),
          T(f"{value_en[0].upper() + value_en[1:]} at the moment the alarm was raised.",
            f"{value_de} zum Zeitpunkt der Alarmauslösung."))


# ---- Internal elements and the slave parameter set -------------------------------------------------------
P("~/Tag", T("Tag", "Messstelle"), T("Tag of the DTM instance in the project.", "Messstellenbezeichnung der DTM-Instanz im Projekt."),
  T("The tag names the device in the project tree of the frame application; it is taken over into the tag "
    "description of the physical block.",
    "Die Messstellenbezeichnung benennt das Gerät im Projektbaum der Rahmenapplikation; sie wird in die "
    "Blockbezeichnung des Physical Blocks übernommen."),
  cmdErrList=T(DEFAULT_CMD_ERR_LIST, DEFAULT_CMD_ERR_LIST))
P("~/Address", T("Bus address", "Busadresse"), T("PROFIBUS address of the device (0 to 126).", "PROFIBUS-Adresse des Geräts (0 bis 126)."),
  T("The DTM addresses the device under this address. 126 is the default address of a new device.",
    "Das DTM spricht das Gerät unter dieser Adresse an. 126 ist die Standardadresse eines neuen Geräts."))
P("~/NewAddress", T("New bus address", "Neue Busadresse"),
  T("Bus address to be assigned to the device (0 to 126).", "Busadresse, die dem Gerät zugewiesen werden soll (0 bis 126)."),
  T("The address is changed with the bus-address function; every address may be used only once on a segment.",
    "Die Adresse wird mit der Funktion Busadresse geändert; jede Adresse darf auf einem Segment nur einmal vorkommen."))
P("VersionNr", T("DTM version", "DTM-Version"), T("Version of the DTM that created the data set.", "Version des DTM, das den Datensatz erstellt hat."))
P("~/BusMasterConfigurationPart", T("Slave parameter set", "Slave-Parametersatz"),
  T("PROFIBUS slave parameter set of the device for the bus master configuration.",
    "PROFIBUS-Slave-Parametersatz des Geräts für die Konfiguration des Busmasters."))
P("~/DataStatus", T("Data set state", "Datensatzstatus"),
  T("State of the data set compared with the stored data set and the device.",
    "Zustand des Datensatzes im Vergleich zum gespeicherten Datensatz und zum Gerät."),
  valueList=Join([(0, "$(k_saved)", "$(k_saved)"), (1, "$(k_online)", "$(k_online)"), (2, "$(k_changed)", "$(k_changed)"),
                  (3, "$(k_mixed)", "$(k_mixed)")]))
MODULES = [(1, "Free place (0x00)", "Leerplatz (0x00)"), (2, "AI short (0x94)", "AI kurz (0x94)"),
           (3, "TOTAL short (0x14)", "TOTAL kurz (0x14)"), (4, "AI: OUT (0x42840805)", "AI: OUT (0x42840805)"),
           (5, "TOTAL (0x418485)", "TOTAL (0x418485)"), (6, "SETTOT_TOTAL (0xC1808485)", "SETTOT_TOTAL (0xC1808485)"),
           (7, "SETTOT_MODETOT_TOTAL (0xC1818485)", "SETTOT_MODETOT_TOTAL (0xC1818485)")] + \
          [(n, f"Module {n} ({ident})", f"Modul {n} ({ident})") for n, ident in
           [(8, "0x42848181"), (9, "0x42848581"), (10, "0xC280848583"), (11, "0xC280848585"), (12, "0xC281848587"),
            (13, "0x82808582"), (14, "0x82808584"), (15, "0x82818586")]]
for i in (1, 2, 3):
    P(f"SlaveBusParamSet_FB{i}", T(f"Module of slot {i}", f"Modul auf Steckplatz {i}"),
      T(f"Cyclic data module configured for function block slot {i}.", f"Für Funktionsblock-Steckplatz {i} konfiguriertes zyklisches Datenmodul."),
      T("The module decides which values the bus master exchanges cyclically with this function block; it must match "
        "the configuration of the master.",
        "Das Modul legt fest, welche Werte der Busmaster zyklisch mit diesem Funktionsblock austauscht; es muss zur "
        "Konfiguration des Masters passen."), valueList=Join(MODULES))
P("SlaveBusParamSet_WholeString", T("Slave parameter set (hex)", "Slave-Parametersatz (hex)"),
  T("Slave parameter set of the device as hexadecimal text.", "Slave-Parametersatz des Geräts als Hexadezimaltext."))
for i, kind_en, kind_de in [(1, "AI", "AI"), (2, "TOT", "TOT"), (3, "TOT", "TOT")]:
    P(f"~/BLOCK/{i}", T(f"Kind of function block {i}", f"Art des Funktionsblocks {i}"),
      T(f"Function block {i} is a{'n' if kind_en == 'AI' else ''} {kind_en} block.", f"Funktionsblock {i} ist ein {kind_de}-Block."))

# ---- Device directory -------------------------------------------------------------------------------------
D = "DEVICE_DIR/"
P(D + "Header/", T("Directory header", "Verzeichniskopf"),
  T("Header of the device directory: where the directory lists the blocks of the device.",
    "Kopf des Geräteverzeichnisses: wo das Verzeichnis die Blöcke des Geräts aufführt."))
for name, en_, de_, den, dde in [
        ("Dir_ID", "Directory ID", "Verzeichnis-ID", "Identification of the directory (not used, 0).", "Kennung des Verzeichnisses (nicht benutzt, 0)."),
        ("Dir_Rev_No", "Directory revision", "Verzeichnisrevision", "Revision of the directory; changes when the block structure changes.",
         "Revision des Verzeichnisses; ändert sich, wenn sich die Blockstruktur ändert."),
        ("No_Dir_Obj", "Number of directory objects", "Anzahl der Verzeichnisobjekte", "Number of directory objects.", "Anzahl der Verzeichnisobjekte."),
        ("No_Dir_Entries", "Number of directory entries", "Anzahl der Verzeichniseinträge", "Total number of directory entries.",
         "Gesamtzahl der Verzeichniseinträge."),
        ("First_Comp_List_Dir_Entry", "First composite list entry", "Erster Listeneintrag",
         "Number of the first composite list directory entry.", "Nummer des ersten Eintrags der Blockliste."),
        ("No_Comp_List_Dir_Entry", "Number of composite list entries", "Anzahl der Listeneinträge",
         "Number of composite list directory entries (block types).", "Anzahl der Einträge der Blockliste (Blocktypen).")]:
    P(D + "Header/" + name, T(en_, de_), T(den, dde))
P(D + "Comp_List_Dir_Entries/", T("Composite list", "Blockliste"),
  T("Where the directory entries of the physical, transducer and function blocks begin, and how many there are.",
    "Wo die Verzeichniseinträge der Physical, Transducer und Function Blocks beginnen und wie viele es sind."))
for kind, en_, de_ in [("PB", "physical blocks", "Physical Blocks"), ("TB", "transducer blocks", "Transducer Blocks"),
                       ("FB", "function blocks", "Function Blocks")]:
    P(D + f"Comp_List_Dir_Entries/Begin_{kind}_Dir_No", T(f"Directory of the {en_}", f"Verzeichnis der {de_}"),
      T(f"Directory object that holds the entries of the {en_}.", f"Verzeichnisobjekt mit den Einträgen der {de_}."))
    P(D + f"Comp_List_Dir_Entries/Begin_{kind}_Entry_No", T(f"First entry of the {en_}", f"Erster Eintrag der {de_}"),
      T(f"Number of the first directory entry of the {en_}.", f"Nummer des ersten Verzeichniseintrags der {de_}."))
    last = "Number_FB" if kind == "FB" else f"No_{kind}"
    P(D + f"Comp_List_Dir_Entries/{last}", T(f"Number of {en_}", f"Anzahl der {de_}"),
      T(f"Number of {en_} of the device.", f"Anzahl der {de_} des Geräts."))
for entry, en_, de_ in [("PB", "the physical block", "des Physical Blocks"), ("TB_1", "transducer block 1", "von Transducer Block 1"),
                        ("FB_1", "function block 1 (AI)", "von Funktionsblock 1 (AI)"),
                        ("FB_2", "function block 2 (totalizer)", "von Funktionsblock 2 (Summenzähler)"),
                        ("FB_3", "function block 3 (totalizer)", "von Funktionsblock 3 (Summenzähler)")]:
    e = D + f"Comp_Dir_Entry_{entry}/"
    P(e, T(f"Directory entry of {en_}", f"Verzeichniseintrag {de_}"),
      T(f"DPV1 address and parameter count of {en_}.", f"DPV1-Adresse und Parameteranzahl {de_}."))
    P(e + "Slot", T("Slot", "Slot"), T(f"DPV1 slot of {en_}.", f"DPV1-Slot {de_}."))
    P(e + "Begin_Index", T("Start index", "Startindex"), T(f"DPV1 index of the first parameter of {en_}.", f"DPV1-Index des ersten Parameters {de_}."))
    P(e + "No_Pars", T("Number of parameters", "Anzahl der Parameter"), T(f"Number of parameters of {en_}.", f"Anzahl der Parameter {de_}."))

# ---- Physical block ---------------------------------------------------------------------------------------
FB_PARENT = [(1, "Input", "Eingang"), (2, "Output", "Ausgang"), (3, "Control", "Regelung"), (4, "Advanced control", "Erweiterte Regelung"),
             (5, "Calculation", "Berechnung"), (6, "Auxiliary", "Hilfsfunktion"), (7, "Alert", "Alarmierung")]
Common(PB, [(8, "Auto", "Auto (Automatik)"), (128, "O/S", "O/S (außer Betrieb)")],
       [(3, "Auto", "Auto (Automatik)"), (7, "O/S", "O/S (außer Betrieb)")],
       [(1, "Transmitter", "Messumformer"), (2, "Actuator", "Stellgerät"), (3, "Discrete I/O", "Binäre E/A"),
        (4, "Controller", "Regler"), (5, "Analyser", "Analysengerät"), (6, "Lab device", "Laborgerät")],
       [(250, "Not used", "Nicht benutzt")])
# Profile 3.0 DIAGNOSIS bits (byte 1 = bits 0..7, byte 2 = bits 8..15, byte 4 bit 7 = bit 31).
DIAGNOSIS_BITS = [
    ("none", "No diagnosis message", "Keine Diagnosemeldung"),
    (0, "Hardware failure electronics", "Hardwarefehler Elektronik"),
    (1, "Hardware failure mechanics", "Hardwarefehler Mechanik"),
    (2, "Motor temperature too high", "Motortemperatur zu hoch"),
    (3, "Electronics temperature too high", "Elektroniktemperatur zu hoch"),
    (4, "Memory error", "Speicherfehler"),
    (5, "Measurement failure", "Fehler in der Messung"),
    (6, "Device not initialised", "Gerät nicht initialisiert"),
    (7, "Device initialisation failed", "Initialisierung fehlgeschlagen"),
    (8, "Zero point error", "Nullpunktfehler"),
    (9, "Power supply failure", "Fehler der Hilfsenergie"),
    (10, "Configuration invalid", "Konfiguration ungültig"),
    (11, "Restart (warm start) carried out", "Neuanlauf (Warmstart) ausgeführt"),
    (12, "Cold start carried out", "Kaltstart ausgeführt"),
    (13, "Maintenance required", "Wartung erforderlich"),
    (14, "Characterisation invalid", "Kennlinie ungültig"),
    (15, "Ident number violation", "Identnummer passt nicht zum zyklischen Datenverkehr"),
    (31, "Extension available (see diagnosis extension)", "Weitere Meldungen vorhanden (siehe Diagnoseerweiterung)"),
]
# Manufacturer-specific DIAGNOSIS_EXTENSION bits of the variable-area meter.
DIAGNOSIS_EXT_BITS = [
    ("none", "No extended diagnosis message", "Keine erweiterte Diagnosemeldung"),
    (0, "Float position sensor signal out of range", "Signal des Schwebekörper-Positionssensors außerhalb des Bereichs"),
    (1, "Sensor temperature out of range", "Sensortemperatur außerhalb des Bereichs"),
    (2, "Flow above upper range limit", "Durchfluss über oberer Messbereichsgrenze"),
    (3, "Flow below lower range limit", "Durchfluss unter unterer Messbereichsgrenze"),
    (4, "Characteristic table invalid", "Kennlinientabelle ungültig"),
    (5, "Float position sensor fault", "Schwebekörper-Positionssensor defekt"),
    (6, "Parameter memory checksum error", "Prüfsummenfehler im Parameterspeicher"),
    (8, "Simulation active", "Simulation aktiv"),
    (9, "Totalizer 2 overflow", "Überlauf Summenzähler 2"),
    (10, "Totalizer 3 overflow", "Überlauf Summenzähler 3"),
    (11, "Low flow cut-off active", "Schleichmengenunterdrückung aktiv"),
    (16, "Zero point adjustment out of range", "Nullpunktabgleich außerhalb des Bereichs"),
    (17, "Write protection switch on", "Schreibschutzschalter eingeschaltet"),
]
P("PHYS/SOFTWARE_REVISION", T("Software revision", "Softwarerevision"),
  T("Revision of the device software.", "Revision der Gerätesoftware."))
P("PHYS/HARDWARE_REVISION", T("Hardware revision", "Hardwarerevision"),
  T("Revision of the device electronics.", "Revision der Geräteelektronik."))
P("PHYS/DEVICE_MAN_ID", T("Manufacturer ID", "Hersteller-ID"),
  T("PROFIBUS manufacturer identification of the device.", "PROFIBUS-Herstellerkennung des Geräts."))
P("PHYS/DEVICE_ID", T("Device ID", "Geräte-ID"), T("Manufacturer's identification of the device type.", "Kennung des Gerätetyps durch den Hersteller."))
P("PHYS/DEVICE_SER_NUM", T("Serial number", "Seriennummer"), T("Serial number of the device.", "Seriennummer des Geräts."))
P("PHYS/DIAGNOSIS", T("Diagnosis", "Diagnose"), T("Diagnosis messages of the device.", "Diagnosemeldungen des Geräts."),
  T("Each set bit is a message of the device. Only the messages the device supports (see diagnosis mask) are listed.",
    "Jedes gesetzte Bit ist eine Meldung des Geräts. Aufgeführt sind nur die Meldungen, die das Gerät unterstützt (siehe Diagnosemaske)."),
  valueList=Join(DIAGNOSIS_BITS))
P("PHYS/DIAGNOSIS_EXTENSION", T("Diagnosis extension", "Diagnoseerweiterung"),
  T("Manufacturer-specific diagnosis messages of the device.", "Herstellerspezifische Diagnosemeldungen des Geräts."),
  valueList=Join(DIAGNOSIS_EXT_BITS))
P("PHYS/DIAGNOSIS_MASK", T("Diagnosis mask", "Diagnosemaske"),
  T("Diagnosis messages the device supports.", "Vom Gerät unterstützte Diagnosemeldungen."), valueList=Join(DIAGNOSIS_BITS))
P("PHYS/DIAGNOSIS_MASK_EXTENSION", T("Diagnosis mask extension", "Diagnosemaske Erweiterung"),
  T("Manufacturer-specific diagnosis messages the device supports.", "Vom Gerät unterstützte herstellerspezifische Diagnosemeldungen."),
  valueList=Join(DIAGNOSIS_EXT_BITS))
P("PHYS/DEVICE_CERTIFICATION", T("Device certification", "Gerätezulassung"),
  T("Certifications of the device, for example for hazardous areas.", "Zulassungen des Geräts, zum Beispiel für explosionsgefährdete Bereiche."))
P("PHYS/WRITE_LOCKING", T("Write locking", "Schreibschutz"),
  T("Software write protection of the device parameters.", "Software-Schreibschutz der Geräteparameter."),
  T("Locked (0): no parameter can be written over the bus. Unlocked (2457): parameters can be written. "
    "Extended access (52417): also the service parameters of the meter (float and cone data) can be written.",
    "Gesperrt (0): Über den Bus kann kein Parameter geschrieben werden. Freigegeben (2457): Parameter können geschrieben "
    "werden. Erweiterter Zugriff (52417): Auch die Serviceparameter des Messgeräts (Schwebekörper- und Konusdaten) sind schreibbar."),
  valueList=Join([(0, "Locked", "Gesperrt"), (2457, "Unlocked", "Freigegeben"), (52417, "Extended access", "Erweiterter Zugriff")]))
P("PHYS/FACTORY_RESET", T("Factory reset", "Rücksetzen"),
  T("Command that resets or restarts the device.", "Befehl zum Rücksetzen oder Neustarten des Geräts."),
  T("Restart with default values (1) sets all parameters to the factory settings. Warm start (2506) restarts the "
    "device and keeps the parameters. Reset bus address (2712) sets the PROFIBUS address to 126.",
    "Neustart mit Werkseinstellungen (1) setzt alle Parameter auf die Auslieferungswerte. Warmstart (2506) startet das "
    "Gerät neu und behält die Parameter. Busadresse zurücksetzen (2712) setzt die PROFIBUS-Adresse auf 126."),
  valueList=Join([(1, "Restart with default values", "Neustart mit Werkseinstellungen"), (2506, "Warm start", "Warmstart"),
                  (2712, "Reset bus address", "Busadresse zurücksetzen")]))
P("PHYS/DESCRIPTOR", T("Descriptor", "Beschreibung"), T("User-defined text describing the device (up to 32 characters).",
  "Frei wählbarer Text zur Beschreibung des Geräts (bis zu 32 Zeichen)."))
P("PHYS/DEVICE_MESSAGE", T("Device message", "Gerätemeldung"), T("User-defined message stored in the device (up to 32 characters).",
  "Frei wählbare, im Gerät gespeicherte Meldung (bis zu 32 Zeichen)."))
P("PHYS/DEVICE_INSTAL_DATE", T("Installation date", "Installationsdatum"),
  T("Date of installation of the device (user-defined text).", "Datum der Installation des Geräts (frei wählbarer Text)."))
P("PHYS/LOCAL_OP_ENA", T("Local operation", "Vor-Ort-Bedienung"),
  T("Enables or disables operation at the device.", "Gibt die Bedienung am Gerät frei oder sperrt sie."),
  valueList=Join([(0, "Disabled", "Gesperrt"), (1, "Enabled", "Freigegeben")]))
P("PHYS/IDENT_NUMBER_SELECTOR", T("Ident number selector", "Identnummer-Auswahl"),
  T("PROFIBUS ident number with which the device takes part in cyclic data exchange.",
    "PROFIBUS-Identnummer, mit der das Gerät am zyklischen Datenverkehr teilnimmt."),
  T("Profile ident number (0x9740): the device behaves as a profile 3.0 flow device with one AI and one totalizer "
    "block. Manufacturer ident number (0xB7D2): all blocks of the device are available. The selection must match the "
    "GSD file used in the master.",
    "Profil-Identnummer (0x9740): Das Gerät verhält sich wie ein Profil-3.0-Durchflussgerät mit einem AI- und einem "
    "Summenzählerblock. Hersteller-Identnummer (0xB7D2): Alle Blöcke des Geräts sind verfügbar. Die Auswahl muss zur "
    "GSD-Datei im Master passen."),
  valueList=Join([(0, "Profile ident number (0x9740)", "Profil-Identnummer (0x9740)"),
                  (1, "Manufacturer ident number (0xB7D2)", "Hersteller-Identnummer (0xB7D2)")]))
P("PHYS/HW_WRITE_PROTECTION", T("Hardware write protection", "Hardware-Schreibschutz"),
  T("Position of the write protection switch in the device.", "Stellung des Schreibschutzschalters im Gerät."),
  valueList=Join([(0, "Not protected", "Nicht geschützt"), (1, "Protected", "Geschützt")]))

# ---- Flow transducer block --------------------------------------------------------------------------------
t = TB[0]
Common(TB, [(8, "Auto", "Auto (Automatik)"), (128, "O/S", "O/S (außer Betrieb)")],
       [(3, "Auto", "Auto (Automatik)"), (7, "O/S", "O/S (außer Betrieb)")],
       [(1, "Pressure", "Druck"), (2, "Temperature", "Temperatur"), (3, "Flow", "Durchfluss"), (4, "Level", "Füllstand"),
        (5, "Actuator", "Stellgerät"), (6, "Discrete I/O", "Binäre E/A"), (7, "Analyser", "Analyse"), (8, "Auxiliary", "Hilfsfunktion"),
        (9, "Alarm", "Alarm")],
       [(1, "Electromagnetic", "Magnetisch-induktiv"), (2, "Vortex", "Wirbelzähler"), (3, "Coriolis", "Coriolis"),
        (4, "Thermal mass", "Thermisch"), (5, "Ultrasonic", "Ultraschall"), (6, "Variable area", "Schwebekörper"),
        (7, "Differential pressure", "Wirkdruck")])
P("TRANS/i/FlowVarAr/BlockIndex", T("Transducer block number", "Nummer des Transducer Blocks"),
  T("Number of the flow transducer block in the device.", "Nummer des Durchfluss-Transducer-Blocks im Gerät."))
P(t + "CALIBR_FACTOR", T("Calibration factor", "Kalibrierfaktor"),
  T("Factor by which the measured flow is corrected.", "Faktor, mit dem der gemessene Durchfluss korrigiert wird."),
  T("1.0 means no correction. Change the factor only when a calibration against a reference has shown a systematic deviation.",
    "1,0 bedeutet keine Korrektur. Ändern Sie den Faktor nur, wenn eine Kalibrierung gegen eine Referenz eine systematische Abweichung ergeben hat."))
P(t + "LOW_FLOW_CUTOFF", T("Low flow cut-off", "Schleichmengenunterdrückung"),
  T("Flow below which the measured value is set to zero.", "Durchfluss, unterhalb dessen der Messwert auf null gesetzt wird."),
  T("Suppresses small flows at the lower end of the measuring range, where the float position is not reliable, "
    "for example when the pump is stopped.",
    "Unterdrückt kleine Durchflüsse am unteren Ende des Messbereichs, wo die Schwebekörperstellung nicht zuverlässig "
    "ist, zum Beispiel bei stehender Pumpe."))
P(t + "ZERO_POINT", T("Zero point", "Nullpunkt"), T("Zero point offset of the flow measurement.", "Nullpunktverschiebung der Durchflussmessung."))
P(t + "ZERO_POINT_ADJUST", T("Zero point adjustment", "Nullpunktabgleich"),
  T("Starts the zero point adjustment with no flow through the meter.", "Startet den Nullpunktabgleich bei Nulldurchfluss."),
  T("Make sure that the pipe is filled and that nothing flows before you start the adjustment.",
    "Stellen Sie vor dem Abgleich sicher, dass die Leitung gefüllt ist und kein Durchfluss vorhanden ist."),
  valueList=Join([(0, "No action", "Keine Aktion"), (1, "Adjust zero point", "Nullpunkt abgleichen")]))
P(t + "ZERO_POINT_UNIT", T("Zero point unit", "Einheit Nullpunkt"), T("Unit of the zero point.", "Einheit des Nullpunkts."),
  valueList=UnitList(VOLUME_FLOW_ALL))
NOMINAL_MM = [(mm, f"DN {mm}", f"DN {mm}") for mm in (15, 25, 40, 50, 80, 100, 125, 150)]
# Value-list keys are whole numbers, so the inch list can name only the whole-inch sizes.
NOMINAL_INCH = [(i, f'{i}"', f'{i}"') for i in (1, 2, 3, 4, 5, 6)]
P(t + "NOMINAL_SIZE", T("Nominal size", "Nennweite"), T("Nominal size of the meter.", "Nennweite des Messgeräts."),
  T("The list follows the unit of the nominal size: DN sizes in mm or pipe sizes in inches.",
    "Die Liste folgt der Einheit der Nennweite: DN-Größen in mm oder Rohrgrößen in Zoll."),
  valueList=Join(NOMINAL_MM), valueLists=Lists(Join(NOMINAL_MM), Join(NOMINAL_INCH)))
P(t + "NOMINAL_SIZE_UNITS", T("Nominal size unit", "Einheit Nennweite"), T("Unit of the nominal size.", "Einheit der Nennweite."),
  valueList=Join([(1013, "mm", "mm"), (1019, "in", "in")]))
for name, en_, de_, unit_en, unit_de, units in [("VOLUME_FLOW", "Volume flow", "Volumendurchfluss", "volume flow", "Volumendurchflusses", None),
                                                ("MASS_FLOW", "Mass flow", "Massendurchfluss", "mass flow", "Massendurchflusses", MASS_FLOW)]:
    P(t + name + "/", T(en_, de_), T(f"Measured {unit_en} with status.", f"Gemessener {de_} mit Status."))
    P(t + name + "/Value", T(en_, de_), T(f"Measured {unit_en}.", f"Gemessener {de_}."))
    P(t + name + "/Status", T("Status", "Status"), T(f"Status of the measured {unit_en}.", f"Status des gemessenen {unit_de}."),
      valueList=Join(STATUS_BYTES))
    P(t + name + "_LO_LIMIT", T(f"{en_} lower limit", f"{de_} untere Grenze"),
      T(f"Lower limit of the {unit_en} measuring range of the sensor.", f"Untere Grenze des Messbereichs des Sensors für den {de_}."))
    P(t + name + "_HI_LIMIT", T(f"{en_} upper limit", f"{de_} obere Grenze"),
      T(f"Upper limit of the {unit_en} measuring range of the sensor.", f"Obere Grenze des Messbereichs des Sensors für den {de_}."))
P(t + "VOLUME_FLOW_UNITS", T("Volume flow unit", "Einheit Volumendurchfluss"),
  T("Unit of the volume flow and of the values derived from it.", "Einheit des Volumendurchflusses und der davon abgeleiteten Werte."),
  T("A change converts the volume flow limits and the low flow cut-off into the new unit. For gases the list also "
    "offers standard and reference volume units.",
    "Eine Änderung rechnet die Durchflussgrenzen und die Schleichmengenunterdrückung in die neue Einheit um. Für Gase "
    "bietet die Liste auch Norm- und Referenzvolumeneinheiten."),
  valueList=UnitList(VOLUME_FLOW_LIQUID), valueLists=Lists(UnitList(VOLUME_FLOW_LIQUID), UnitList(VOLUME_FLOW_GAS)))
P(t + "MASS_FLOW_UNITS", T("Mass flow unit", "Einheit Massendurchfluss"),
  T("Unit of the mass flow and of the values derived from it.", "Einheit des Massendurchflusses und der davon abgeleiteten Werte."),
  valueList=UnitList(MASS_FLOW))

# ---- Analog input block -----------------------------------------------------------------------------------
a = AI[0]
Common(AI, [(8, "Auto", "Auto (Automatik)"), (16, "Man", "Man (Hand)"), (128, "O/S", "O/S (außer Betrieb)")], MODE_BITS,
       FB_PARENT, [(1, "Analog input", "Analogeingang"), (2, "Discrete input", "Binäreingang")])
Batch(AI)
Limits(AI, "output value", "Ausgangswert", "output value", "Ausgangswert")
P("FUNC/i/AI/BlockIndex", T("Function block number", "Nummer des Funktionsblocks"),
  T("Number of the AI function block in the device.", "Nummer des AI-Funktionsblocks im Gerät."))
P(a + "OUT/", T("Output", "Ausgang"), T("Output value of the AI block with status.", "Ausgangswert des AI-Blocks mit Status."),
  T("OUT is the value that the AI block sends cyclically to the master. In manual mode it can be set by hand.",
    "OUT ist der Wert, den der AI-Block zyklisch an den Master sendet. In der Betriebsart Man kann er von Hand vorgegeben werden."))
P(a + "OUT/Value", T("Output value", "Ausgangswert"), T("Output value of the AI block.", "Ausgangswert des AI-Blocks."))
P(a + "OUT/StatusQuality", T("Output status", "Ausgangsstatus"), T("Quality and sub-status of the output value.",
  "Qualität und Substatus des Ausgangswerts."), valueList=Join(QUALITIES))
P(a + "OUT/StatusLimit", T("Output limit", "Ausgangsbegrenzung"), T("Limit bits of the output status.", "Grenzbits des Ausgangsstatus."),
  valueList=Join(LIMITS))
P(a + "PV_SCALE/", T("Input scaling", "Eingangsskalierung"),
  T("Range of the process value, in the unit of the selected channel.", "Bereich des Prozesswerts in der Einheit des gewählten Kanals."),
  T("PV_SCALE and OUT_SCALE map the process value linearly to the output: the lower input value gives the lower output value, "
    "the upper input value the upper output value.",
    "PV_SCALE und OUT_SCALE bilden den Prozesswert linear auf den Ausgang ab: Der untere Eingangswert ergibt den unteren "
    "Ausgangswert, der obere Eingangswert den oberen Ausgangswert."))
P(a + "PV_SCALE/Up_Val", T("Upper input value", "Oberer Eingangswert"), T("Process value that corresponds to the upper output value.",
  "Prozesswert, der dem oberen Ausgangswert entspricht."))
P(a + "PV_SCALE/Lo_Val", T("Lower input value", "Unterer Eingangswert"), T("Process value that corresponds to the lower output value.",
  "Prozesswert, der dem unteren Ausgangswert entspricht."))
P(a + "OUT_SCALE/", T("Output scaling", "Ausgangsskalierung"), T("Range, unit and decimal places of the output value.",
  "Bereich, Einheit und Nachkommastellen des Ausgangswerts."))
P(a + "OUT_SCALE/Up_Val", T("Upper output value", "Oberer Ausgangswert"), T("Output value at the upper input value.",
  "Ausgangswert beim oberen Eingangswert."))
P(a + "OUT_SCALE/Lo_Val", T("Lower output value", "Unterer Ausgangswert"), T("Output value at the lower input value.",
  "Ausgangswert beim unteren Eingangswert."))
P(a + "OUT_SCALE/Unit", T("Output unit", "Ausgangseinheit"), T("Unit of the output value.", "Einheit des Ausgangswerts."),
  T("A change converts the output, the limits and the fail-safe value into the new unit. For a unit not in the list "
    "choose the user-defined unit and enter its text in the output unit text.",
    "Eine Änderung rechnet Ausgang, Grenzwerte und Ersatzwert in die neue Einheit um. Für eine Einheit, die nicht in der "
    "Liste steht, wählen Sie die frei definierte Einheit und geben ihren Text im Ausgangseinheitentext ein."),
  valueList=UnitList(VOLUME_FLOW_ALL + MASS_FLOW + [1342], [(1995, "", "")]))
P(a + "OUT_SCALE/DecPoint", T("Decimal places", "Nachkommastellen"), T("Number of decimal places of the output value.",
  "Anzahl der Nachkommastellen des Ausgangswerts."),
  valueList=Join([(n, "#" if n == 0 else "#." + "#" * n, "#" if n == 0 else "#," + "#" * n) for n in range(6)]))
P(a + "LIN_TYPE", T("Linearisation", "Linearisierung"), T("Linearisation of the process value.", "Linearisierung des Prozesswerts."),
  valueList=Join([(0, "No linearisation", "Keine Linearisierung"), (1, "Linearisation table", "Linearisierungstabelle"),
                  (10, "Square root", "Radiziert")]))
P(a + "CHANNEL", T("Channel", "Kanal"), T("Measured value of the transducer block that the AI block processes.",
  "Messwert des Transducer Blocks, den der AI-Block verarbeitet."),
  T("Volume flow or mass flow. A change sets the units of the input scaling and of the simulation value to the unit of the chosen measured value.",
    "Volumen- oder Massendurchfluss. Eine Änderung setzt die Einheiten der Eingangsskalierung und des Simulationswerts auf die Einheit des gewählten Messwerts."),
  valueList=Join(CHANNELS))
P(a + "PV_FTIME", T("Damping", "Dämpfung"), T("Filter time constant of the output value, 0 to 10 s.", "Filterzeitkonstante des Ausgangswerts, 0 bis 10 s."),
  T("A larger time constant smooths a fluctuating flow signal but delays the response to real changes.",
    "Eine größere Zeitkonstante glättet ein unruhiges Durchflusssignal, verzögert aber die Reaktion auf echte Änderungen."))
P(a + "FSAFE_TYPE", T("Fail-safe mode", "Fehlerverhalten"), T("Reaction of the output when the input value is bad.",
  "Verhalten des Ausgangs, wenn der Eingangswert schlecht ist."),
  T("Fail-safe value: the output takes the fail-safe value with the status UNCERTAIN - substitute value. Last usable value: "
    "the output keeps the last good value with the status UNCERTAIN - last usable value. Wrong value: the output goes on "
    "with the calculated value and the status BAD.",
    "Ersatzwert: Der Ausgang nimmt den Ersatzwert mit dem Status UNCERTAIN - Ersatzwert an. Letzter gültiger Wert: Der "
    "Ausgang behält den letzten guten Wert mit dem Status UNCERTAIN - letzter gültiger Wert. Falscher Wert: Der Ausgang "
    "arbeitet mit dem berechneten Wert und dem Status BAD weiter."),
  valueList=Join([(0, "Fail-safe value", "Ersatzwert"), (1, "Last usable value", "Letzter gültiger Wert"),
                  (2, "Wrong calculated value, status BAD", "Falscher berechneter Wert, Status BAD")]))
P(a + "FSAFE_VALUE", T("Fail-safe value", "Ersatzwert"), T("Output value used in the fail-safe mode 'Fail-safe value'.",
  "Ausgangswert im Fehlerverhalten 'Ersatzwert'."))
P(a + "SIMULATE/", T("Simulation", "Simulation"), T("Simulated input value of the AI block with status.",
  "Simulierter Eingangswert des AI-Blocks mit Status."),
  T("While the simulation is enabled the AI block processes the simulated value and status instead of the measured value. "
    "Switch the simulation off after testing.",
    "Solange die Simulation eingeschaltet ist, verarbeitet der AI-Block den simulierten Wert und Status anstelle des Messwerts. "
    "Schalten Sie die Simulation nach dem Test wieder aus."))
P(a + "SIMULATE/StatusQuality", T("Simulated status", "Simulierter Status"), T("Quality and sub-status of the simulated value.",
  "Qualität und Substatus des simulierten Werts."), valueList=Join(QUALITIES))
P(a + "SIMULATE/StatusLimit", T("Simulated limit", "Simulierte Begrenzung"), T("Limit bits of the simulated status.",
  "Grenzbits des simulierten Status."), valueList=Join(LIMITS))
P(a + "SIMULATE/Value", T("Simulation value", "Simulationswert"), T("Simulated input value.", "Simulierter Eingangswert."))
P(a + "SIMULATE/Enabled", T("Simulation", "Simulation"), T("Switches the simulation on or off.", "Schaltet die Simulation ein oder aus."),
  valueList=Join([(0, "Disabled", "Aus"), (1, "Enabled", "Ein")]))
P(a + "OUT_UNIT_TEXT", T("Output unit text", "Ausgangseinheitentext"),
  T("Text of the user-defined output unit (up to 16 characters).", "Text der frei definierten Ausgangseinheit (bis zu 16 Zeichen)."),
  T("The text is shown as the unit of the output when the output unit is the user-defined unit.",
    "Der Text wird als Einheit des Ausgangs angezeigt, wenn als Ausgangseinheit die frei definierte Einheit gewählt ist."))

# ---- Totalizer blocks -------------------------------------------------------------------------------------
o = TOT[0]
Common(TOT, [(8, "Auto", "Auto (Automatik)"), (128, "O/S", "O/S (außer Betrieb)")],
       [(3, "Auto", "Auto (Automatik)"), (7, "O/S", "O/S (außer Betrieb)")], FB_PARENT, [(8, "Totalizer", "Summenzähler")])
Batch(TOT)
Limits(TOT, "total", "Summenwert", "total", "Summenwert")
P("FUNC/i/TOT/BlockIndex", T("Function block number", "Nummer des Funktionsblocks"),
  T("Number of the totalizer function block in the device.", "Nummer des Summenzähler-Funktionsblocks im Gerät."))
P(o + "TOTAL/", T("Total", "Summenwert"), T("Totalized quantity with status.", "Aufsummierte Menge mit Status."),
  T("TOTAL is the value that the totalizer block sends cyclically to the master.",
    "TOTAL ist der Wert, den der Summenzählerblock zyklisch an den Master sendet."))
P(o + "TOTAL/Value", T("Total", "Summenwert"), T("Totalized quantity.", "Aufsummierte Menge."))
P(o + "TOTAL/StatusQuality", T("Total status", "Status Summenwert"), T("Quality and sub-status of the total.",
  "Qualität und Substatus des Summenwerts."), valueList=Join(QUALITIES))
P(o + "TOTAL/StatusLimit", T("Total limit", "Begrenzung Summenwert"), T("Limit bits of the total status.",
  "Grenzbits des Status des Summenwerts."), valueList=Join(LIMITS))
TOT_MASS, TOT_VOLUME = UnitList(MASS), UnitList(VOLUME)
P(o + "UNIT_TOT", T("Totalizer unit", "Einheit Summenzähler"), T("Unit of the total, the preset value and the limits.",
  "Einheit des Summenwerts, des Vorgabewerts und der Grenzwerte."),
  T("A change converts the total, the preset value and the limits into the new unit.",
    "Eine Änderung rechnet Summenwert, Vorgabewert und Grenzwerte in die neue Einheit um."),
  valueList=TOT_MASS, valueLists=Lists(TOT_MASS, TOT_VOLUME))
P(o + "CHANNEL", T("Channel", "Kanal"), T("Measured value of the transducer block that the totalizer adds up.",
  "Messwert des Transducer Blocks, den der Summenzähler aufsummiert."), valueList=Join(CHANNELS))
P(o + "SET_TOT", T("Totalizer control", "Summenzählersteuerung"), T("Resets the totalizer or sets it to the preset value.",
  "Setzt den Summenzähler zurück oder auf den Vorgabewert."),
  T("Reset sets the total to 0, Preset sets it to the preset value; afterwards the totalizer goes on totalizing.",
    "Rücksetzen setzt den Summenwert auf 0, Vorgabe setzt ihn auf den Vorgabewert; danach summiert der Zähler weiter."),
  valueList=Join([(0, "Totalize", "Summieren"), (1, "Reset", "Rücksetzen"), (2, "Preset", "Vorgabe")]))
P(o + "MODE_TOT", T("Totalizer mode", "Zählrichtung"), T("Flow direction that the totalizer adds up.",
  "Durchflussrichtung, die der Summenzähler aufsummiert."),
  valueList=Join([(0, "Balanced (positive and negative flow)", "Bilanz (positiver und negativer Durchfluss)"),
                  (1, "Positive flow only", "Nur positiver Durchfluss"), (2, "Negative flow only", "Nur negativer Durchfluss"),
                  (3, "Hold", "Anhalten")]))
P(o + "FAIL_TOT", T("Fail-safe mode", "Fehlerverhalten"), T("Reaction of the totalizer when the input value is bad.",
  "Verhalten des Summenzählers, wenn der Eingangswert schlecht ist."),
  T("Run: goes on totalizing the input values. Hold: stops totalizing. Memory: goes on with the last good input value.",
    "Weiterzählen: summiert die Eingangswerte weiter. Anhalten: hält die Summierung an. Speicher: summiert mit dem letzten guten Eingangswert weiter."),
  valueList=Join([(0, "Run", "Weiterzählen"), (1, "Hold", "Anhalten"), (2, "Memory (last good value)", "Speicher (letzter guter Wert)")]))
P(o + "PRESET_TOT", T("Preset value", "Vorgabewert"), T("Value that Preset in the totalizer control writes into the total.",
  "Wert, den die Vorgabe der Summenzählersteuerung in den Summenwert schreibt."))

# ---- Manufacturer-specific parameters ---------------------------------------------------------------------
def M(key, *args, **kwargs):
    P(key, *args, section=MANU, **kwargs)


NOT_SPECIFIED = (252, "$(txt_not_specified)", "$(txt_not_specified)")
FREE_TEXT = (249, "$(txt_free_text)", "$(txt_free_text)")
M("PHYS/MANU/ACCESS_LEVEL", T("Access level", "Zugriffsebene"), T("Access level of the local operation.", "Zugriffsebene der Vor-Ort-Bedienung."),
  valueList=Join([(1, "Operator", "Bediener"), (2, "Service", "Service"), (3, "Manufacturer", "Hersteller")]))
M("PHYS/MANU/SOFTWARE_ID_NUM", T("Software ID", "Software-ID"), T("Identification number of the device software.",
  "Identifikationsnummer der Gerätesoftware."))
M("PHYS/MANU/PRODUCTION_DATE", T("Production date", "Herstelldatum"), T("Date of manufacture of the device.", "Herstelldatum des Geräts."))
M("PHYS/MANU/ELECTRONIC_SER_NUM", T("Electronics serial number", "Seriennummer Elektronik"),
  T("Serial number of the electronics module.", "Seriennummer des Elektronikmoduls."))
for name, en_, de_, den, dde, options in [
        ("FLOAT_MATERIAL", "Float material", "Schwebekörperwerkstoff", "Material of the float.", "Werkstoff des Schwebekörpers.",
         [(1, "Stainless steel 1.4404 (316L)", "Edelstahl 1.4404 (316L)"), (2, "Hastelloy C-4", "Hastelloy C-4"),
          (3, "Titanium", "Titan"), (4, "PTFE", "PTFE"), (5, "PVDF", "PVDF"), (6, "Aluminium", "Aluminium")]),
        ("FLOAT_SHAPE", "Float shape", "Schwebekörperform", "Shape of the float.", "Form des Schwebekörpers.",
         [(1, "Cylindrical", "Zylindrisch"), (2, "Conical", "Kegelförmig"), (3, "Spherical", "Kugelförmig"),
          (4, "With guide rod", "Mit Führungsstange"), (5, "Viscosity-immune", "Viskositätsunempfindlich")]),
        ("CONE_NUMBER", "Cone", "Konus", "Measuring cone fitted in the meter.", "Im Messgerät eingebauter Messkonus.",
         [(n, f"Cone {n}", f"Konus {n}") for n in range(1, 13)])]:
    M(f"PHYS/MANU/{name}", T(en_, de_), T(den, dde),
      T("Service parameter: changing it needs extended access in the write locking. For a value not in the list choose "
        "'Other' and enter the free text.",
        "Serviceparameter: Eine Änderung erfordert den erweiterten Zugriff im Schreibschutz. Für einen Wert, der nicht in "
        "der Liste steht, wählen Sie 'Sonstige' und geben den Freitext ein."),
      valueList=Join(options + [FREE_TEXT, NOT_SPECIFIED]))
    M(f"PHYS/MANU/{name}_TEXT", T(f"{en_} (free text)", f"{de_} (Freitext)"),
      T(f"{en_} as free text, used when '{en_}' is set to 'Other'.", f"{de_} als Freitext, gültig wenn '{de_}' auf 'Sonstige' steht."))
M("PHYS/CHANNEL", T("Channel of the physical block", "Kanal des Physical Blocks"),
  T("Internal channel assignment of the physical block; not transferred to the device.",
    "Interne Kanalzuordnung des Physical Blocks; wird nicht zum Gerät übertragen."))

t = TB[0]
M(t + "MANU/CUT_OFF_HYSTERESIS", T("Cut-off hysteresis", "Hysterese Schleichmenge"),
  T("Hysteresis of the low flow cut-off.", "Hysterese der Schleichmengenunterdrückung."),
  T("The flow must rise above the cut-off plus the hysteresis before it is measured again; at most 20 % of the lower range limit.",
    "Der Durchfluss muss die Schleichmenge zuzüglich der Hysterese überschreiten, bevor er wieder gemessen wird; höchstens 20 % der unteren Messbereichsgrenze."))
M(t + "MANU/SENSOR_OUT", T("Sensor signal", "Sensorsignal"), T("Raw signal of the float position sensor.", "Rohsignal des Schwebekörper-Positionssensors."))
M(t + "MANU/SENSOR_TEMPERATURE", T("Sensor temperature", "Sensortemperatur"), T("Temperature measured at the sensor.", "Am Sensor gemessene Temperatur."))
M(t + "MANU/TAB_STATUS", T("Characteristic table status", "Status Kennlinientabelle"), T("State of the characteristic table of the meter.",
  "Zustand der Kennlinientabelle des Messgeräts."),
  valueList=Join([(0, "Valid", "Gültig"), (1, "Invalid", "Ungültig"), (2, "Being edited", "In Bearbeitung")]))
M(t + "MANU/NAME_OF_FLUID", T("Fluid", "Messstoff"), T("Name of the measured fluid (up to 32 characters).", "Name des Messstoffs (bis zu 32 Zeichen)."))
M(t + "MANU/PHASE_OF_FLUID", T("Phase of the fluid", "Aggregatzustand"), T("Whether the fluid is a liquid or a gas.",
  "Ob der Messstoff flüssig oder gasförmig ist."),
  T("For a gas the volume flow unit list also offers standard and reference volume units.",
    "Bei Gasen bietet die Liste der Volumendurchflusseinheiten auch Norm- und Referenzvolumeneinheiten."),
  valueList=Join([(0, "Liquid", "Flüssigkeit"), (1, "Gas", "Gas")]))
for name, en_, de_, den, dde, units in [
        ("TEMPERATURE", "Operating temperature", "Betriebstemperatur", "Temperature of the fluid at operating conditions.",
         "Temperatur des Messstoffs unter Betriebsbedingungen.", [1000, 1001, 1002]),
        ("PRESSURE", "Operating pressure", "Betriebsdruck", "Pressure of the fluid at operating conditions.",
         "Druck des Messstoffs unter Betriebsbedingungen.", [1137, 1138, 1130, 1133, 1132, 1141]),
        ("DENSITY", "Density", "Dichte", "Density of the fluid at operating conditions.", "Dichte des Messstoffs unter Betriebsbedingungen.",
         [1103, 1097, 1100, 1105, 1107, 1108]),
        ("VISCOSITY", "Viscosity", "Viskosität", "Dynamic viscosity of the fluid at operating conditions.",
         "Dynamische Viskosität des Messstoffs unter Betriebsbedingungen.", [1162, 1161, 1159])]:
    M(t + "MANU/" + name, T(en_, de_), T(den, dde))
    M(t + "MANU/" + name + "_UNIT", T(f"{en_} unit", f"Einheit {de_}"), T(f"Unit of the {en_.lower()}.", f"Einheit der {de_}." if name in ("DENSITY", "VISCOSITY", "TEMPERATURE") else f"Einheit des {de_}s."),
      valueList=UnitList(units))
M(t + "MANU/PRESSURE_REFERENCE", T("Pressure reference", "Druckbezug"), T("Whether the operating pressure is absolute or gauge pressure.",
  "Ob der Betriebsdruck ein Absolut- oder ein Relativdruck ist."),
  valueList=Join([(0, "Absolute pressure", "Absolutdruck"), (1, "Gauge pressure", "Relativdruck")]))
M(t + "MANU/COMPR_FACTOR", T("Compressibility factor", "Realgasfaktor"), T("Compressibility factor Z of the gas at operating conditions.",
  "Realgasfaktor Z des Gases unter Betriebsbedingungen."))
M(t + "MANU/FLOW_REFERENCE", T("Flow reference", "Durchflussbezug"), T("Conditions to which the volume flow refers.",
  "Bedingungen, auf die sich der Volumendurchfluss bezieht."),
  valueList=Join([(0, "Operating conditions", "Betriebsbedingungen"), (1, "Standard conditions (0 °C, 1.01325 bar)", "Normbedingungen (0 °C, 1,01325 bar)"),
                  (2, "Reference conditions (20 °C, 1.01325 bar)", "Referenzbedingungen (20 °C, 1,01325 bar)")]))
M(t + "MANU/LOWER_RANGE_LIMIT", T("Lower range limit", "Untere Messbereichsgrenze"), T("Lowest flow of the calibrated measuring range.",
  "Kleinster Durchfluss des kalibrierten Messbereichs."),
  T("The limits of the low flow cut-off and of its hysteresis follow from this value.",
    "Aus diesem Wert ergeben sich die Grenzen der Schleichmengenunterdrückung und ihrer Hysterese."))
M(t + "MANU/UPPER_RANGE_LIMIT", T("Upper range limit", "Obere Messbereichsgrenze"), T("Highest flow of the calibrated measuring range.",
  "Größter Durchfluss des kalibrierten Messbereichs."))
M(t + "MANU/TAB_MIN_NUMBER", T("First table point", "Erster Tabellenpunkt"), T("Number of the first point of the characteristic table.",
  "Nummer des ersten Punkts der Kennlinientabelle."))
M(t + "MANU/TAB_MAX_NUMBER", T("Last table point", "Letzter Tabellenpunkt"), T("Number of the last point of the characteristic table.",
  "Nummer des letzten Punkts der Kennlinientabelle."))
M(t + "MANU/TAB_UNIT", T("Range limit unit", "Einheit Messbereichsgrenzen"), T("Unit of the lower and upper range limit.",
  "Einheit der unteren und oberen Messbereichsgrenze."), valueList=UnitList(VOLUME_FLOW_ALL))
M("~/ZERO_POINT_ADJUST", T("Zero point adjusted", "Nullpunkt abgeglichen"),
  T("Whether a zero point adjustment was carried out in this session.", "Ob in dieser Sitzung ein Nullpunktabgleich ausgeführt wurde."),
  valueList=Join([(0, "No", "Nein"), (1, "Yes", "Ja")]))
M("TRANS/1/FlowVarAr/CHANNEL", T("Channel of the transducer block", "Kanal des Transducer Blocks"),
  T("Internal channel assignment of the transducer block; not transferred to the device.",
    "Interne Kanalzuordnung des Transducer Blocks; wird nicht zum Gerät übertragen."))


# ---- Writing ----------------------------------------------------------------------------------------------
def Attr(text):
    text = text.replace("&", "&amp;").replace("<", "&lt;").replace(">", "&gt;").replace('"', "&quot;")
    return text.replace("\t", "&#9;").replace("\n", "&#10;").replace("\r", "&#13;")


def Document(lang, lcid):
    out = ['<?xml version="1.0" encoding="UTF-8"?>',
           "<!-- Generated by scripts/dictionary/generate_dictionaries.py; edit the script, not this file. -->",
           f'<dictionary language="{lcid}">']
    for section in (STD, MANU):
        out.append(f"  <{section}>")
        for e in ENTRIES[section]:
            attrs = [f'key="{Attr(e["key"])}"']
            for name in ("label", "description", "help", "valueList", "valueLists", "cmdErrList"):
                if e[name] is not None:
                    attrs.append(f'{name}="{Attr(e[name][lang])}"')
            out.append("    <entry " + " ".join(attrs) + "/>")
        out.append(f"  </{section}>")
    out.append("  <keys>")
    for key, text in KEYS:
        out.append(f'    <entry key="{Attr(key)}" text="{Attr(text[lang])}"/>')
    out.append("  </keys>")
    out.append("  <units>")
    for code in sorted(UNIT_TEXTS):
        out.append(f'    <entry key="unit_{code}" text="{Attr(UnitText(code, lang))}"/>')
    out.append("  </units>")
    out.append("</dictionary>")
    return "\n".join(out) + "\n"


def Check():
    for section, entries in ENTRIES.items():
        keys = [e["key"] for e in entries]
        dup = {k for k in keys if keys.count(k) > 1}
        assert not dup, f"duplicate entries in {section}: {sorted(dup)}"
    keys = [k for k, _ in KEYS]
    assert len(keys) == len(set(keys)), "duplicate keys"


def main():
    Check()
    root = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
    folder = sys.argv[1] if len(sys.argv) > 1 else os.path.join(root, "resources", "Dictionary")
    os.makedirs(folder, exist_ok=True)
    for lang, lcid in ((EN, 1033), (DE, 1031)):
        with open(os.path.join(folder, f"DTMDictionary{lcid}.xml"), "w", encoding="utf-8", newline="\n") as f:
            f.write(Document(lang, lcid))
    print(f"parameters {len(ENTRIES[STD])}, parameters_manu_spec {len(ENTRIES[MANU])}, keys {len(KEYS)}, units {len(UNIT_TEXTS)}")


if __name__ == "__main__":
    main()
